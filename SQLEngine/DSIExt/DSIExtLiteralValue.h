#pragma once

namespace Orvel {
namespace SQLEngine {

class AELiteral;

// A literal handed to a pass-down handler. The literal is the unsigned one
// of the query; m_isNegated says that it stood under a unary minus, whose sign
// the handler applies itself.
struct DSIExtLiteralValue
{
    // Not owned: the AE tree's node.
    AELiteral* m_literal = nullptr;
    bool m_isNegated = false;
};

} // namespace SQLEngine
} // namespace Orvel
