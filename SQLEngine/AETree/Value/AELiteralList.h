#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"

namespace Orvel {
namespace SQLEngine {

// The right side of a long IN list made only of literals, negated numbers
// and NULLs: what an AEValueList of AELiteral, AENegate (over a numeric
// AELiteral) and AENull nodes says, without a node per value. The values'
// texts share one buffer, a negated number's with its minus; each value names
// its model, one node per distinct type among the values (same kind, type and
// size), which gives the value's type and from which the value's own node can
// be made again. Clones share the values, which do not change once built.
class AELiteralList : public AETerminalExprT<AENode>
{
public:
    class Values
    {
    public:
        uint64_t GetCount() const noexcept { return m_ends.size(); }
        Support::orvel_wstring GetText(uint64_t index) const;
        // An AELiteral, an AENegate or an AENull.
        AEValueExpr* GetModel(uint64_t index) const { return m_models[m_modelOfValue[index]].Get(); }
        // The models, in the order of the first value of each.
        const std::vector<Support::SharedPtr<AEValueExpr>>& GetModels() const noexcept { return m_models; }
        // Whether every value is NULL or an integer, negated or not, that
        // BIGINT holds.
        bool AreBigints() const noexcept { return m_areBigints; }
        // Value i's number, when AreBigints and the value is not NULL.
        int64_t GetBigint(uint64_t index) const;

    private:
        friend class AELiteralList;

        std::u16string m_texts;
        // End of value i's text in m_texts.
        std::vector<uint32_t> m_ends;
        std::vector<uint32_t> m_modelOfValue;
        std::vector<Support::SharedPtr<AEValueExpr>> m_models;
        // The model the previous value matched, tried first.
        uint32_t m_lastModel = 0;
        bool m_areBigints = true;
    };

    AELiteralList();

    void Accept(AENodeVisitor* visitor) override;
    AENode* Clone() const override;
    AENodeType GetNodeType() const override { return AE_NT_LITERAL_LIST; }
    // "AELiteralList: " and the number of values.
    Support::orvel_wstring GetLogString() const override;
    // The same values.
    bool IsNodeEqual(const AENode* other) const override;
    AE_ANSWER_DOWNCAST(AELiteralList, GetAsLiteralList)

    // Whether the list takes the value: an AELiteral, an AENull, or an
    // AENegate over a numeric AELiteral.
    static bool IsListed(AEValueExpr& value);
    // Whether the value is NULL or an integer literal, negated or not, whose
    // value BIGINT holds.
    static bool IsBigint(AEValueExpr& value);
    // Appends a value the list takes (anything else is "InvalidArgument");
    // the node itself is kept only when its type is new to the list. Only
    // while the values are not shared with a clone.
    void Add(const Support::SharedPtr<AEValueExpr>& value);
    // Room for count values in all.
    void Reserve(uint64_t count);

    const Values& GetValues() const noexcept { return *m_values; }
    std::shared_ptr<const Values> ShareValues() const { return m_values; }

    // The values as nodes, in order: for the uses that need a node per value.
    Support::AutoPtr<AEValueList> MakeValueList() const;

private:
    AELiteralList(const AELiteralList& other);

    std::shared_ptr<Values> m_values;
};

} // namespace SQLEngine
} // namespace Orvel
