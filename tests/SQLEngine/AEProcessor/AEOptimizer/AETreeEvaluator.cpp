#include "tests/SQLEngine/AEProcessor/AEOptimizer/AETreeEvaluator.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

using Rows = AETreeEvaluator::Rows;

struct Value
{
    bool m_isNull = true;
    bool m_isNumber = false;
    double m_number = 0;
    std::string m_text = "NULL";
};

Value FromText(const std::string& text, bool canBeNumber)
{
    Value value;
    if ("NULL" == text)
    {
        return value;
    }
    value.m_isNull = false;
    value.m_text = text;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (canBeNumber && !text.empty() && ('\0' == *end))
    {
        value.m_isNumber = true;
        value.m_number = number;
    }
    return value;
}

// One row of a relational node: the cells of each named relation it holds.
using Binding = std::map<const AENode*, std::vector<Value>>;

enum Truth
{
    FALSE_TRUTH,
    TRUE_TRUTH,
    UNKNOWN_TRUTH
};

[[noreturn]] void Unsupported(const AENode* node)
{
    throw std::runtime_error("evaluator: unsupported node " + node->GetLogString().ToUtf8String());
}

class Evaluation
{
public:
    explicit Evaluation(const std::map<std::string, Rows>& tables) : m_tables(tables) {}

    // The value rows of a query body (a projection and what may stand on it).
    std::vector<std::vector<Value>> Output(AENode* node)
    {
        switch (node->GetNodeType())
        {
        case AE_NT_QUERY:
        case AE_NT_SORT:
        case AE_NT_SUBQUERY:
            return Output(node->GetChild(0));
        case AE_NT_DISTINCT:
        {
            std::vector<std::vector<Value>> rows = Output(node->GetChild(0));
            std::vector<std::vector<Value>> distinct;
            std::map<std::vector<std::string>, bool> keys;
            for (auto& row : rows)
            {
                std::vector<std::string> key;
                for (const Value& value : row)
                {
                    key.push_back(value.m_text);
                }
                if (keys.emplace(key, true).second)
                {
                    distinct.push_back(row);
                }
            }
            return distinct;
        }
        case AE_NT_PROJECT:
        {
            std::vector<std::vector<Value>> rows;
            AENode* list = node->GetChild(1);
            for (const Binding& binding : Relation(node->GetChild(0)))
            {
                m_scopes.push_back(&binding);
                std::vector<Value> row;
                for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
                {
                    row.push_back(ValueOf(list->GetChild(i)));
                }
                m_scopes.pop_back();
                rows.push_back(row);
            }
            return rows;
        }
        default:
            Unsupported(node);
        }
    }

    std::vector<Binding> Relation(AENode* node)
    {
        std::vector<Binding> rows;
        switch (node->GetNodeType())
        {
        case AE_NT_TABLE:
        {
            Support::orvel_wstring name;
            node->GetAsRelationalExpr()->GetAsTable()->GetTable()->GetTableName(name);
            auto table = m_tables.find(name.ToUtf8String());
            if (m_tables.end() == table)
            {
                Unsupported(node);
            }
            for (const auto& cells : table->second)
            {
                std::vector<Value> values;
                for (const std::string& cell : cells)
                {
                    values.push_back(FromText(cell, true));
                }
                rows.push_back({{node, values}});
            }
            return rows;
        }
        case AE_NT_SUBQUERY:
            for (auto& values : Output(node->GetChild(0)))
            {
                rows.push_back({{node, values}});
            }
            return rows;
        case AE_NT_SELECT:
            for (Binding& binding : Relation(node->GetChild(0)))
            {
                if (TRUE_TRUTH == TruthIn(node->GetChild(1), binding))
                {
                    rows.push_back(binding);
                }
            }
            return rows;
        case AE_NT_CROSS_JOIN:
        case AE_NT_JOIN:
            return Join(node);
        default:
            Unsupported(node);
        }
    }

private:
    std::vector<Binding> Join(AENode* node)
    {
        const bool isCross = (AE_NT_CROSS_JOIN == node->GetNodeType());
        const int32_t type = isCross ? AE_INNER_JOIN : node->GetAsRelationalExpr()->GetAsJoin()->GetJoinType();
        const std::vector<Binding> left = Relation(node->GetChild(0));
        const std::vector<Binding> right = Relation(node->GetChild(1));
        std::vector<Binding> rows;
        std::vector<bool> rightMatched(right.size(), false);
        for (const Binding& l : left)
        {
            bool matched = false;
            for (size_t r = 0; r < right.size(); ++r)
            {
                Binding combined = l;
                combined.insert(right[r].begin(), right[r].end());
                if (isCross || (TRUE_TRUTH == TruthIn(node->GetChild(2), combined)))
                {
                    rows.push_back(combined);
                    matched = true;
                    rightMatched[r] = true;
                }
            }
            if (!matched && ((AE_LEFT_OUTER_JOIN == type) || (AE_FULL_OUTER_JOIN == type)))
            {
                Binding extended = NullsOf(node->GetChild(1));
                extended.insert(l.begin(), l.end());
                rows.push_back(extended);
            }
        }
        if ((AE_RIGHT_OUTER_JOIN == type) || (AE_FULL_OUTER_JOIN == type))
        {
            for (size_t r = 0; r < right.size(); ++r)
            {
                if (!rightMatched[r])
                {
                    Binding extended = NullsOf(node->GetChild(0));
                    extended.insert(right[r].begin(), right[r].end());
                    rows.push_back(extended);
                }
            }
        }
        return rows;
    }

    // NULL cells for every named relation of a join side.
    static Binding NullsOf(AENode* side)
    {
        Binding nulls;
        AETreeWalker walker(side);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (node->IsRelationalExpr() && node->GetAsRelationalExpr()->IsNamedRelationalExpr())
            {
                nulls[node] = std::vector<Value>(node->GetAsRelationalExpr()->GetColumnCount());
                walker.SkipCurSubTree();
            }
            else if (node->IsBooleanExpr())
            {
                walker.SkipCurSubTree();
            }
        }
        return nulls;
    }

    Truth TruthIn(AENode* condition, const Binding& binding)
    {
        m_scopes.push_back(&binding);
        const Truth truth = TruthOf(condition);
        m_scopes.pop_back();
        return truth;
    }

    static Truth Not(Truth truth)
    {
        return (UNKNOWN_TRUTH == truth) ? UNKNOWN_TRUTH : ((TRUE_TRUTH == truth) ? FALSE_TRUTH : TRUE_TRUTH);
    }

    Truth TruthOf(AENode* condition)
    {
        switch (condition->GetNodeType())
        {
        case AE_NT_BOOLEAN_TRUE:
            return TRUE_TRUTH;
        case AE_NT_AND:
        {
            const Truth left = TruthOf(condition->GetChild(0));
            const Truth right = TruthOf(condition->GetChild(1));
            if ((FALSE_TRUTH == left) || (FALSE_TRUTH == right))
            {
                return FALSE_TRUTH;
            }
            return ((TRUE_TRUTH == left) && (TRUE_TRUTH == right)) ? TRUE_TRUTH : UNKNOWN_TRUTH;
        }
        case AE_NT_OR:
            return Not(And(Not(TruthOf(condition->GetChild(0))), Not(TruthOf(condition->GetChild(1)))));
        case AE_NT_NOT:
            return Not(TruthOf(condition->GetChild(0)));
        case AE_NT_NULL_PREDICATE:
            return ValueOf(condition->GetChild(0)->GetChild(0)).m_isNull ? TRUE_TRUTH : FALSE_TRUTH;
        case AE_NT_COMPARISON:
            return Compare(condition->GetAsBooleanExpr()->GetAsComparison()->GetComparisonOp(),
                           ValueOf(condition->GetChild(0)->GetChild(0)),
                           ValueOf(condition->GetChild(1)->GetChild(0)));
        case AE_NT_IN_PREDICATE:
        {
            AENode* list = condition->GetChild(1);
            if (AE_NT_VALUE_LIST != list->GetNodeType())
            {
                Unsupported(condition);
            }
            const Value probe = ValueOf(condition->GetChild(0)->GetChild(0));
            Truth truth = FALSE_TRUTH;
            for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
            {
                const Truth one = Compare(SE_COMP_EQ, probe, ValueOf(list->GetChild(i)));
                truth = Not(And(Not(truth), Not(one)));
            }
            return truth;
        }
        case AE_NT_EXISTS_PREDICATE:
            return Output(condition->GetChild(0)).empty() ? FALSE_TRUTH : TRUE_TRUTH;
        default:
            Unsupported(condition);
        }
    }

    static Truth And(Truth left, Truth right)
    {
        if ((FALSE_TRUTH == left) || (FALSE_TRUTH == right))
        {
            return FALSE_TRUTH;
        }
        return ((TRUE_TRUTH == left) && (TRUE_TRUTH == right)) ? TRUE_TRUTH : UNKNOWN_TRUTH;
    }

    static Truth Compare(SEComparisonType op, const Value& left, const Value& right)
    {
        if (left.m_isNull || right.m_isNull)
        {
            return UNKNOWN_TRUTH;
        }
        int order = 0;
        if (left.m_isNumber && right.m_isNumber)
        {
            order = (left.m_number < right.m_number) ? -1 : ((left.m_number > right.m_number) ? 1 : 0);
        }
        else
        {
            order = left.m_text.compare(right.m_text);
            order = (order < 0) ? -1 : ((order > 0) ? 1 : 0);
        }
        bool holds = false;
        switch (op)
        {
        case SE_COMP_EQ:
            holds = (0 == order);
            break;
        case SE_COMP_NE:
            holds = (0 != order);
            break;
        case SE_COMP_GT:
            holds = (order > 0);
            break;
        case SE_COMP_GE:
            holds = (order >= 0);
            break;
        case SE_COMP_LT:
            holds = (order < 0);
            break;
        case SE_COMP_LE:
            holds = (order <= 0);
            break;
        }
        return holds ? TRUE_TRUTH : FALSE_TRUTH;
    }

    Value ValueOf(AENode* node)
    {
        switch (node->GetNodeType())
        {
        case AE_NT_COLUMN:
        {
            AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
            const AENode* relation = column->GetNamedRelationalExpr();
            for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope)
            {
                auto cells = (*scope)->find(relation);
                if ((*scope)->end() != cells)
                {
                    return cells->second.at(column->GetColumnNum());
                }
            }
            Unsupported(node);
        }
        case AE_NT_LITERAL:
        {
            AELiteral* literal = node->GetAsValueExpr()->GetAsLiteral();
            return FromText(literal->GetLiteralValue().ToUtf8String(), PS_LT_CHARSTR != literal->GetLiteralType());
        }
        case AE_NT_NULL:
            return Value();
        case AE_NT_RENAME:
            return ValueOf(node->GetChild(0));
        case AE_NT_VALUE_SUBQUERY:
        {
            std::vector<std::vector<Value>> rows = Output(node->GetChild(0));
            return rows.empty() ? Value() : rows.front().front();
        }
        default:
            Unsupported(node);
        }
    }

    const std::map<std::string, Rows>& m_tables;
    // The rows being evaluated, innermost last: columns of enclosing queries
    // are found further out.
    std::vector<const Binding*> m_scopes;
};

} // namespace

AETreeEvaluator::Rows AETreeEvaluator::Evaluate(AENode* statement) const
{
    Evaluation evaluation(m_tables);
    Rows rows;
    for (const auto& values : evaluation.Output(statement))
    {
        Row row;
        for (const Value& value : values)
        {
            row.push_back(value.m_text);
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
