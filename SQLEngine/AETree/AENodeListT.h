#pragma once

#include <cstdint>
#include <vector>

#include "SQLEngine/AETree/AENode.h"
#include "Support/BlockCache.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// A node whose children are a list of shared elements, in insertion order.
// The list never holds a null element and every element's parent is the list.
template <typename Base, typename Element> class AENodeListT : public Base
{
public:
    uint64_t GetNumChildren() const override { return m_elements.size(); }

    const AENode* GetChild(uint64_t index) const override
    {
        CheckIndex("GetChild", index, __LINE__);
        return m_elements[index].Get();
    }

    AENode* GetChild(uint64_t index) override
    {
        CheckIndex("GetChild", index, __LINE__);
        return m_elements[index].Get();
    }

    // Appends the element and answers its index.
    uint64_t AddNode(Support::SharedPtr<Element> node)
    {
        if (node.IsNull())
        {
            AENode::RaiseInvalidArgument("AddNode", TEMPLATE_UNIT, __LINE__);
        }
        AENode::CheckRoomFor(node.Get());
        m_elements.push_back(node);
        this->Adopt(node.Get());
        return m_elements.size() - 1;
    }

    // Puts the element at an existing index and hands back the one that stood
    // there (its parent link unchanged).
    Support::SharedPtr<Element> ReplaceNode(uint64_t index, Support::SharedPtr<Element> node)
    {
        if (node.IsNull())
        {
            AENode::RaiseInvalidArgument("ReplaceNode", TEMPLATE_UNIT, __LINE__);
        }
        CheckIndex("ReplaceNode", index, __LINE__);
        AENode::CheckRoomFor(node.Get());
        Support::SharedPtr<Element> previous = m_elements[index];
        m_elements[index] = node;
        this->Adopt(node.Get());
        return previous;
    }

protected:
    AENodeListT() = default;

    // Clones every element, in order, each with the copy as parent.
    AENodeListT(const AENodeListT& other) : Base(other)
    {
        m_elements.reserve(other.m_elements.size());
        for (const Support::SharedPtr<Element>& element : other.m_elements)
        {
            m_elements.push_back(Support::SharedPtr<Element>(static_cast<Element*>(element->Clone())));
            this->Adopt(m_elements.back().Get());
        }
    }

    // Element vectors come from the block cache: lists are built and cloned
    // many times per statement.
    typedef std::vector<Support::SharedPtr<Element>,
                        Support::BlockCacheAllocator<Support::SharedPtr<Element>>>
        ElementVector;

    const ElementVector& GetElements() const { return m_elements; }

private:
    static constexpr const char* TEMPLATE_UNIT = "SQLEngine/AETree/AENodeListT.h";

    void CheckIndex(const char* method, uint64_t index, int32_t line) const
    {
        if (index >= m_elements.size())
        {
            AENode::RaiseInvalidArgument(method, TEMPLATE_UNIT, line);
        }
    }

    ElementVector m_elements;
};

} // namespace SQLEngine
} // namespace Orvel
