#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "SQLEngine/Executor/ETree/ETNode.h"

namespace Orvel {
namespace SQLEngine {

// A node whose children are an ordered list of elements, each held by
// Holder; destroying the list releases them.
template <typename Base, typename Element, typename Holder> class ETNodeListT : public Base
{
public:
    uint64_t GetChildCount() const override { return m_elements.size(); }

    // Callers pass indexes below the child count.
    ETNode* GetChild(uint64_t index) override { return m_elements[index].Get(); }

    void AddElement(Holder element) { m_elements.push_back(std::move(element)); }
    Element* GetElement(uint64_t index) const { return m_elements[index].Get(); }

protected:
    ETNodeListT() = default;

private:
    std::vector<Holder> m_elements;
};

} // namespace SQLEngine
} // namespace Orvel
