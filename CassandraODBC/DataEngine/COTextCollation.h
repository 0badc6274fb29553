#pragma once

#include "DSI/ICollation.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace CassandraODBC {

// How the engine compares the text of Cassandra's columns: as Cassandra
// does, exactly, trailing blanks included ('abc' and 'abc ' differ), in
// code-point order (the order of their UTF-8 bytes). A condition then selects
// the same rows whether Cassandra or the engine evaluates it. LIKE matches as
// the default collation does.
class COTextCollation : public DSI::ICollation
{
public:
    bool Equals(const DSI::ICollation& other) const override;

    const Support::TDWGuid& GetCollationId() const override;

    Support::AutoPtr<DSI::ICollationComparator> CreateComparator(int32_t encoding) override;

    Support::AutoPtr<DSI::ILikeMatcher> CreateLikeMatcher(const void* pattern, int32_t patternLength,
                                                          const void* escape, int32_t escapeLength,
                                                          int32_t encoding) override;

    // The process's one instance.
    static Support::SharedPtr<DSI::ICollation> Get();
};

} // namespace CassandraODBC
} // namespace Orvel
