#pragma once

#include <set>
#include <vector>

namespace Orvel {
namespace SQLEngine {

class AERelationalExpr;
struct AESortSpec;
class IPushDownFilter;

// What a relational materialization step hands to the steps below it: the
// conjuncts they may decide, a sort that travels along, and (upwards) the
// relations outside its scope that conjuncts consumed below it read.
class IPushDownContainer
{
public:
    virtual ~IPushDownContainer() = default;

    virtual void AddOuterReference(AERelationalExpr* relation) = 0;
    // In insertion order; not owned.
    virtual const std::vector<IPushDownFilter*>& GetFilters() const = 0;
    // Null when no sort travels.
    virtual const std::vector<AESortSpec>* GetSort() const = 0;
    virtual const std::set<AERelationalExpr*>& GetOuterReferences() const = 0;
};

// A container living on the stack of the step that made it, until that step
// has built its node. Filters and the sort are not owned.
class ETPushDownContainer : public IPushDownContainer
{
public:
    // The parent (the caller's container) may be null.
    explicit ETPushDownContainer(IPushDownContainer* parent = nullptr) : m_parent(parent) {}

    ETPushDownContainer(const ETPushDownContainer&) = delete;
    ETPushDownContainer& operator=(const ETPushDownContainer&) = delete;

    // A relation in the local scope is ignored; a new outer reference climbs
    // to the parent, until it reaches the container whose scope holds it.
    // Null raises "InvalidArgument".
    void AddOuterReference(AERelationalExpr* relation) override;
    const std::vector<IPushDownFilter*>& GetFilters() const override { return m_filters; }
    const std::vector<AESortSpec>* GetSort() const override { return m_sort; }
    const std::set<AERelationalExpr*>& GetOuterReferences() const override { return m_outerReferences; }

    // Null raises "InvalidArgument".
    void AddFilter(IPushDownFilter* filter);
    // In order; a null element raises "InvalidArgument", the ones before it
    // stay added.
    void AddFilters(const std::vector<IPushDownFilter*>& filters);
    // Null raises "InvalidArgument", a second sort "InvalidOperation"
    // ("SetSort").
    void SetSort(const std::vector<AESortSpec>* sort);
    // The relations counted inside this container's scope (a join's
    // operands).
    void AddLocalRelation(AERelationalExpr* relation) { m_localRelations.insert(relation); }

private:
    IPushDownContainer* m_parent;
    std::vector<IPushDownFilter*> m_filters;
    const std::vector<AESortSpec>* m_sort = nullptr;
    std::set<AERelationalExpr*> m_outerReferences;
    std::set<AERelationalExpr*> m_localRelations;
};

} // namespace SQLEngine
} // namespace Orvel
