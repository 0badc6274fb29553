#include "SQLEngine/Parser/PSParseNode.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Parser/PSParseNode.cpp";

// Blocks are sized in steps of NODE_BLOCK_STEP bytes; sizes above the last
// class go to the global allocator directly. Under AddressSanitizer nothing
// is cached, so that a use of a deleted node is still caught.
constexpr size_t NODE_BLOCK_STEP = 16;
constexpr size_t NODE_BLOCK_CLASSES = 8;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool NODE_CACHE_ENABLED = false;
#else
constexpr bool NODE_CACHE_ENABLED = true;
#endif
// Freed blocks kept per class and thread; more go back to the allocator.
constexpr uint32_t NODE_CACHE_LIMIT = 256;

struct FreeBlock
{
    FreeBlock* m_next;
};

// Set when the thread's cache is gone (thread exit): blocks freed after that
// go back to the allocator. Trivially destructible, so valid to the end.
thread_local bool t_nodeCacheGone = false;

struct NodeCache
{
    ~NodeCache()
    {
        t_nodeCacheGone = true;
        for (FreeBlock*& head : m_heads)
        {
            while (nullptr != head)
            {
                FreeBlock* next = head->m_next;
                ::operator delete(head);
                head = next;
            }
        }
    }

    FreeBlock* m_heads[NODE_BLOCK_CLASSES] = {};
    uint32_t m_counts[NODE_BLOCK_CLASSES] = {};
};

thread_local NodeCache t_nodeCache;

size_t BlockClass(size_t size)
{
    return (size + NODE_BLOCK_STEP - 1) / NODE_BLOCK_STEP - 1;
}

} // namespace

void* PSParseNode::operator new(size_t size)
{
    const size_t blockClass = BlockClass(size);
    if (!NODE_CACHE_ENABLED || (blockClass >= NODE_BLOCK_CLASSES) || t_nodeCacheGone)
    {
        return ::operator new(size);
    }
    NodeCache& cache = t_nodeCache;
    FreeBlock* block = cache.m_heads[blockClass];
    if (nullptr == block)
    {
        // The whole class size, so that the block can serve any size of it.
        return ::operator new((blockClass + 1) * NODE_BLOCK_STEP);
    }
    cache.m_heads[blockClass] = block->m_next;
    --cache.m_counts[blockClass];
    return block;
}

void PSParseNode::operator delete(void* block, size_t size) noexcept
{
    if (nullptr == block)
    {
        return;
    }
    const size_t blockClass = BlockClass(size);
    if (NODE_CACHE_ENABLED && (blockClass < NODE_BLOCK_CLASSES) && !t_nodeCacheGone)
    {
        NodeCache& cache = t_nodeCache;
        if (cache.m_counts[blockClass] < NODE_CACHE_LIMIT)
        {
            FreeBlock* freed = static_cast<FreeBlock*>(block);
            freed->m_next = cache.m_heads[blockClass];
            cache.m_heads[blockClass] = freed;
            ++cache.m_counts[blockClass];
            return;
        }
    }
    ::operator delete(block);
}

void PSParseNode::AddChild(PSParseNode*)
{
    throw SEInvalidOperationException("AddChild", SOURCE_UNIT, __LINE__);
}

uint64_t PSParseNode::GetChildCount() const
{
    return 0;
}

PSParseNode* PSParseNode::GetChild(uint64_t) const
{
    throw SEInvalidArgumentException("GetChild", SOURCE_UNIT, __LINE__);
}

void PSParseNode::SetChild(uint64_t, PSParseNode*)
{
    throw SEInvalidOperationException("SetChild", SOURCE_UNIT, __LINE__);
}

PSParseNode* PSParseNode::TakeChild(uint64_t)
{
    throw SEInvalidOperationException("TakeChild", SOURCE_UNIT, __LINE__);
}

PSFlagValue PSParseNode::GetFlagValue() const
{
    throw SEInvalidOperationException("GetFlagValue", SOURCE_UNIT, __LINE__);
}

PSIntervalKind PSParseNode::GetIntervalDataType() const
{
    throw SEInvalidOperationException("GetIntervalDataType", SOURCE_UNIT, __LINE__);
}

PSLiteralType PSParseNode::GetLiteralType() const
{
    throw SEInvalidOperationException("GetLiteralType", SOURCE_UNIT, __LINE__);
}

Support::orvel_wstring PSParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"");
}

PSNonTerminalType PSParseNode::GetNonTerminalType() const
{
    throw SEInvalidOperationException("GetNonTerminalType", SOURCE_UNIT, __LINE__);
}

const Support::orvel_wstring& PSParseNode::GetStringValue() const
{
    if (m_hasStringValue)
    {
        return m_stringValue;
    }
    // Never destroyed: parses may run on other threads at process exit.
    static const Support::orvel_wstring* const s_empty = new Support::orvel_wstring(u"");
    return *s_empty;
}

void PSParseNode::SetStringValue(const Support::orvel_wstring& value)
{
    m_stringValue = value;
    m_hasStringValue = true;
}

PSNonTerminalParseNode* PSParseNode::GetAsNonTerminalParseNode()
{
    throw SEInvalidOperationException("GetAsNonTerminalParseNode", SOURCE_UNIT, __LINE__);
}

} // namespace SQLEngine
} // namespace Orvel
