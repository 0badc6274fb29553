#include "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

namespace {
constexpr uint16_t HALF = ETBPlusTreeIndex::NODE_CAPACITY / 2;
}

struct ETBPlusTreeIndex::Node
{
    explicit Node(bool isLeaf) : m_entryCount(0), m_capacity(NODE_CAPACITY), m_isLeaf(isLeaf) {}
    virtual ~Node() = default;

    uint16_t m_entryCount;
    uint16_t m_capacity;
    bool m_isLeaf;
};

struct ETBPlusTreeIndex::InnerNode : Node
{
    InnerNode() : Node(false), m_children(), m_separators() {}
    ~InnerNode() override
    {
        for (uint16_t i = 0; i < m_entryCount; ++i)
        {
            delete m_children[i];
        }
    }

    // Inserts the child at position (at least 1) with its separator.
    void InsertChild(uint16_t position, Node* child, const ETIndexKey* separator)
    {
        for (uint16_t i = m_entryCount; i > position; --i)
        {
            m_children[i] = m_children[i - 1];
        }
        for (uint16_t i = m_entryCount - 1; i > position - 1; --i)
        {
            m_separators[i] = m_separators[i - 1];
        }
        m_children[position] = child;
        m_separators[position - 1] = separator;
        ++m_entryCount;
    }

    Node* m_children[NODE_CAPACITY];
    const ETIndexKey* m_separators[NODE_CAPACITY - 1];
};

struct ETBPlusTreeIndex::LeafNode : Node
{
    LeafNode() : Node(true), m_keys(), m_next(nullptr) {}
    ~LeafNode() override
    {
        for (uint16_t i = 0; i < m_entryCount; ++i)
        {
            delete m_keys[i];
        }
    }

    ETIndexKey* m_keys[NODE_CAPACITY];
    std::vector<int64_t> m_rowLists[NODE_CAPACITY];
    LeafNode* m_next;
};

ETBPlusTreeIndex::ETBPlusTreeIndex() : m_root(nullptr), m_currentLeaf(nullptr), m_keyPosition(0), m_rowPosition(0) {}

ETBPlusTreeIndex::~ETBPlusTreeIndex()
{
    delete m_root;
}

void ETBPlusTreeIndex::SetComparators(const std::vector<ICellComparator*>& comparators)
{
    m_keyComparator.reset(new ETIndexKeyComparator(comparators));
}

const ETIndexKey* ETBPlusTreeIndex::GetFirstKey(const Node* node)
{
    while (!node->m_isLeaf)
    {
        node = static_cast<const InnerNode*>(node)->m_children[0];
    }
    return static_cast<const LeafNode*>(node)->m_keys[0];
}

uint16_t ETBPlusTreeIndex::LowerBound(const LeafNode* leaf, const ETIndexKey& key, bool& isFound) const
{
    uint16_t low = 0;
    uint16_t high = leaf->m_entryCount;
    while (low < high)
    {
        const uint16_t middle = static_cast<uint16_t>((low + high) / 2);
        if (m_keyComparator->Compare(*leaf->m_keys[middle], key) < 0)
        {
            low = static_cast<uint16_t>(middle + 1);
        }
        else
        {
            high = middle;
        }
    }
    isFound = (low < leaf->m_entryCount) && (0 == m_keyComparator->Compare(*leaf->m_keys[low], key));
    return low;
}

uint16_t ETBPlusTreeIndex::UpperBound(const InnerNode* inner, const ETIndexKey& key) const
{
    uint16_t low = 0;
    uint16_t high = static_cast<uint16_t>(inner->m_entryCount - 1);
    while (low < high)
    {
        const uint16_t middle = static_cast<uint16_t>((low + high) / 2);
        if (m_keyComparator->Compare(*inner->m_separators[middle], key) <= 0)
        {
            low = static_cast<uint16_t>(middle + 1);
        }
        else
        {
            high = middle;
        }
    }
    return low;
}

void ETBPlusTreeIndex::Insert(ETIndexKey* key, int64_t rowNumber)
{
    std::unique_ptr<ETIndexKey> owned(key);
    if (nullptr == m_keyComparator)
    {
        throw SEInvalidOperationException("Insert", "SQLEngine/Executor/TemporaryTable/Indexes/ETBPlusTreeIndex.cpp",
                                          __LINE__);
    }
    if (nullptr == m_root)
    {
        LeafNode* leaf = new LeafNode();
        m_root = leaf;
        m_currentLeaf = leaf;
        m_keyPosition = 0;
        m_rowPosition = 0;
    }
    bool isDuplicate = false;
    // The tree takes the key before any change; a duplicate stays here.
    owned.release();
    const InsertResult result = InsertIntoNode(m_root, key, rowNumber, isDuplicate);
    if (isDuplicate)
    {
        delete key;
    }
    if (nullptr != result.m_newSibling)
    {
        InnerNode* root = new InnerNode();
        root->m_children[0] = m_root;
        root->m_children[1] = result.m_newSibling;
        root->m_separators[0] = GetFirstKey(result.m_newSibling);
        root->m_entryCount = 2;
        m_root = root;
    }
}

ETBPlusTreeIndex::InsertResult ETBPlusTreeIndex::InsertIntoNode(Node* node, ETIndexKey* key, int64_t rowNumber,
                                                                bool& isDuplicate)
{
    return node->m_isLeaf ? InsertIntoLeaf(static_cast<LeafNode*>(node), key, rowNumber, isDuplicate)
                          : InsertIntoInner(static_cast<InnerNode*>(node), key, rowNumber, isDuplicate);
}

ETBPlusTreeIndex::InsertResult ETBPlusTreeIndex::InsertIntoLeaf(LeafNode* leaf, ETIndexKey* key, int64_t rowNumber,
                                                                bool& isDuplicate)
{
    bool isFound = false;
    const uint16_t position = LowerBound(leaf, *key, isFound);
    if (isFound)
    {
        leaf->m_rowLists[position].push_back(rowNumber);
        isDuplicate = true;
        return InsertResult{nullptr, false};
    }
    std::vector<int64_t> rows{rowNumber};
    LeafNode* target = leaf;
    uint16_t targetPosition = position;
    LeafNode* right = nullptr;
    if (NODE_CAPACITY == leaf->m_entryCount)
    {
        right = new LeafNode();
        for (uint16_t i = HALF; i < NODE_CAPACITY; ++i)
        {
            right->m_keys[i - HALF] = leaf->m_keys[i];
            right->m_rowLists[i - HALF].swap(leaf->m_rowLists[i]);
            leaf->m_keys[i] = nullptr;
        }
        right->m_entryCount = HALF;
        leaf->m_entryCount = HALF;
        right->m_next = leaf->m_next;
        leaf->m_next = right;
        if (position >= HALF)
        {
            target = right;
            targetPosition = static_cast<uint16_t>(position - HALF);
        }
    }
    for (uint16_t i = target->m_entryCount; i > targetPosition; --i)
    {
        target->m_keys[i] = target->m_keys[i - 1];
        target->m_rowLists[i].swap(target->m_rowLists[i - 1]);
    }
    target->m_keys[targetPosition] = key;
    target->m_rowLists[targetPosition].swap(rows);
    ++target->m_entryCount;
    return InsertResult{right, (target == leaf) && (0 == targetPosition)};
}

ETBPlusTreeIndex::InsertResult ETBPlusTreeIndex::InsertIntoInner(InnerNode* inner, ETIndexKey* key,
                                                                 int64_t rowNumber, bool& isDuplicate)
{
    const uint16_t child = UpperBound(inner, *key);
    const InsertResult below = InsertIntoNode(inner->m_children[child], key, rowNumber, isDuplicate);
    bool isFirstKeyChanged = false;
    if (below.m_isFirstKeyChanged)
    {
        if (child > 0)
        {
            inner->m_separators[child - 1] = key;
        }
        else
        {
            isFirstKeyChanged = true;
        }
    }
    if (nullptr == below.m_newSibling)
    {
        return InsertResult{nullptr, isFirstKeyChanged};
    }
    InnerNode* right = nullptr;
    InnerNode* holder = inner;
    uint16_t position = static_cast<uint16_t>(child + 1);
    if (NODE_CAPACITY == inner->m_entryCount)
    {
        right = new InnerNode();
        for (uint16_t i = HALF; i < NODE_CAPACITY; ++i)
        {
            right->m_children[i - HALF] = inner->m_children[i];
            inner->m_children[i] = nullptr;
        }
        for (uint16_t i = HALF; i < NODE_CAPACITY - 1; ++i)
        {
            right->m_separators[i - HALF] = inner->m_separators[i];
        }
        right->m_entryCount = HALF;
        inner->m_entryCount = HALF;
        if (child >= HALF)
        {
            holder = right;
            position = static_cast<uint16_t>(child - HALF + 1);
        }
    }
    holder->InsertChild(position, below.m_newSibling, GetFirstKey(below.m_newSibling));
    return InsertResult{right, isFirstKeyChanged};
}

ETBPlusTreeIndex::LeafNode* ETBPlusTreeIndex::GetFirstLeaf() const
{
    Node* node = m_root;
    while ((nullptr != node) && !node->m_isLeaf)
    {
        node = static_cast<InnerNode*>(node)->m_children[0];
    }
    return static_cast<LeafNode*>(node);
}

ETBPlusTreeIndex::LeafNode* ETBPlusTreeIndex::GetLastLeaf() const
{
    Node* node = m_root;
    while ((nullptr != node) && !node->m_isLeaf)
    {
        InnerNode* inner = static_cast<InnerNode*>(node);
        node = inner->m_children[inner->m_entryCount - 1];
    }
    return static_cast<LeafNode*>(node);
}

const ETBPlusTreeIndex::LeafNode* ETBPlusTreeIndex::FindLeaf(const ETIndexKey& key) const
{
    const Node* node = m_root;
    while (!node->m_isLeaf)
    {
        const InnerNode* inner = static_cast<const InnerNode*>(node);
        node = inner->m_children[UpperBound(inner, key)];
    }
    return static_cast<const LeafNode*>(node);
}

bool ETBPlusTreeIndex::MoveNext(int64_t& rowNumber)
{
    while (nullptr != m_currentLeaf)
    {
        if (m_keyPosition < m_currentLeaf->m_entryCount)
        {
            const std::vector<int64_t>& rows = m_currentLeaf->m_rowLists[m_keyPosition];
            if (m_rowPosition < rows.size())
            {
                rowNumber = rows[m_rowPosition++];
                return true;
            }
            ++m_keyPosition;
            m_rowPosition = 0;
            continue;
        }
        m_currentLeaf = m_currentLeaf->m_next;
        m_keyPosition = 0;
        m_rowPosition = 0;
    }
    return false;
}

const ETIndexKey* ETBPlusTreeIndex::GetCurrentKey() const
{
    // After a delivery the key position stays on the delivered row's key.
    if ((nullptr == m_currentLeaf) || (m_keyPosition >= m_currentLeaf->m_entryCount) || (0 == m_rowPosition))
    {
        return nullptr;
    }
    return m_currentLeaf->m_keys[m_keyPosition];
}

bool ETBPlusTreeIndex::DeliverFrom(LeafNode* leaf, uint16_t keyPosition, int64_t& rowNumber)
{
    m_currentLeaf = leaf;
    m_keyPosition = keyPosition;
    m_rowPosition = 0;
    return MoveNext(rowNumber);
}

bool ETBPlusTreeIndex::Seek(const ETIndexKey& key, uint32_t mode, int64_t& rowNumber)
{
    if ((nullptr == m_root) || (nullptr == m_keyComparator))
    {
        return false;
    }
    switch (mode)
    {
        case SEEK_FIRST:
            return DeliverFrom(GetFirstLeaf(), 0, rowNumber);
        case SEEK_FIRST_NOT_NULL:
            return Seek(ETIndexKey(m_keyComparator->GetColumnCount()), SEEK_GREATER, rowNumber);
        case SEEK_LAST:
        {
            LeafNode* leaf = GetLastLeaf();
            const std::vector<int64_t>& rows = leaf->m_rowLists[leaf->m_entryCount - 1];
            rowNumber = rows.back();
            // Nothing follows the last row.
            m_currentLeaf = leaf;
            m_keyPosition = leaf->m_entryCount;
            m_rowPosition = 0;
            return true;
        }
        case SEEK_EQUAL:
        case SEEK_GREATER:
        case SEEK_GREATER_OR_EQUAL:
        {
            LeafNode* leaf = const_cast<LeafNode*>(FindLeaf(key));
            bool isFound = false;
            uint16_t position = LowerBound(leaf, key, isFound);
            if (SEEK_EQUAL == mode)
            {
                if (!isFound)
                {
                    m_currentLeaf = nullptr;
                    return false;
                }
                return DeliverFrom(leaf, position, rowNumber);
            }
            if (isFound && (SEEK_GREATER == mode))
            {
                ++position; // past the equal key, to the next leaf after the last
            }
            return DeliverFrom(leaf, position, rowNumber);
        }
        default:
            return false;
    }
}

uint32_t ETBPlusTreeIndex::GetHeight() const
{
    uint32_t height = 0;
    for (const Node* node = m_root; (nullptr != node) && !node->m_isLeaf;
         node = static_cast<const InnerNode*>(node)->m_children[0])
    {
        ++height;
    }
    return height;
}

std::vector<const ETIndexKey*> ETBPlusTreeIndex::GetRootSeparators() const
{
    std::vector<const ETIndexKey*> separators;
    if ((nullptr != m_root) && !m_root->m_isLeaf)
    {
        const InnerNode* inner = static_cast<const InnerNode*>(m_root);
        separators.assign(inner->m_separators, inner->m_separators + inner->m_entryCount - 1);
    }
    return separators;
}

std::vector<uint16_t> ETBPlusTreeIndex::GetLeafSizes() const
{
    std::vector<uint16_t> sizes;
    for (const LeafNode* leaf = GetFirstLeaf(); nullptr != leaf; leaf = leaf->m_next)
    {
        sizes.push_back(leaf->m_entryCount);
    }
    return sizes;
}

} // namespace SQLEngine
} // namespace Orvel
