#pragma once

namespace Orvel {
namespace ODBC {

class Descriptor;

// Told when an application-allocated descriptor it uses is freed; a
// statement listens to the explicit descriptors in its ARD and APD slots.
class DescriptorDeleteListener
{
public:
    virtual ~DescriptorDeleteListener() = default;

    // Called from the descriptor's destructor, once per listener.
    virtual void OnDescriptorDeleted(Descriptor& descriptor) = 0;
};

} // namespace ODBC
} // namespace Orvel
