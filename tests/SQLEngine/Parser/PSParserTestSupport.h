#pragma once

#include <string>

#include "SQLEngine/Parser/PSParseResult.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {
namespace ParserTest {

// The tree as the parse-tree log writes it: one line per node in pre-order,
// indented by four blanks per level.
std::string TreeText(const PSParseNode* root);

// The tree on one line: each node's log string, a non-terminal's children in
// brackets after it, separated by commas.
std::string ShapeText(const PSParseNode* root);

// Parses with the default limits and no connection: the tree's text, or
// "error: KEY [parameters, separated by |]" for an engine error.
std::string ParseText(const std::string& utf8Sql);

} // namespace ParserTest
} // namespace SQLEngine
} // namespace Orvel
