/*
 * Turns the indented log text of a tree into one line of SQL-like text, so that a test can compare
 * a whole tree with a single string. TreeShape cuts the text into Line records, and a Renderer
 * starts at the first of them and recurses. No tree is built: children are found again from the
 * depths at each visit, so the lines must stay in the order of the log, parents before children.
 * Rendering goes by the label text alone.
 */
#include "tests/SQLEngine/AEProcessor/TreeShape.h"

#include <map>
#include <sstream>
#include <vector>

namespace Orvel {
namespace SQLEngine {
namespace Test {

namespace {

// One non-blank log line. Eight leading blanks give depth 2.
struct Line
{
    size_t m_depth;
    std::string m_label;
};

// Cuts by length without comparing, so callers test StartsWith first; a label shorter than the
// prefix would make substr throw.
std::string After(const std::string& label, const std::string& prefix)
{
    return label.substr(prefix.size());
}

// compare stops at the end of a shorter text, which then counts as different, so no length check
// is needed.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return 0 == text.compare(0, prefix.size(), prefix);
}

// "\"ks\".\"t\".\"a\"" gives t.a: the last two quoted parts.
std::string ColumnName(const std::string& quoted)
{
    std::vector<std::string> parts;
    std::string part;
    bool inQuotes = false;
    for (char c : quoted)
    {
        if ('"' == c)
        {
            // The closing quote ends a part, so dots between the quotes belong to the name and
            // dots outside them are dropped.
            if (inQuotes)
            {
                parts.push_back(part);
                part.clear();
            }
            inQuotes = !inQuotes;
        }
        else if (inQuotes)
        {
            part += c;
        }
    }
    if (parts.size() < 2)
    {
        return quoted;
    }
    return parts[parts.size() - 2] + "." + parts.back();
}

class Renderer
{
public:
    explicit Renderer(std::vector<Line> lines) : m_lines(std::move(lines)) {}

    // The tests run from special labels to the general form at the end, so a new special case has
    // to go before the join lookup.
    std::string Render(size_t index) const
    {
        const std::string& label = m_lines[index].m_label;
        const std::vector<size_t> children = ChildrenOf(index);
        // Renders an operand only when asked; a missing one shows as "?" instead of reading past
        // the vector.
        auto child = [&](size_t i) { return (i < children.size()) ? Render(children[i]) : std::string("?"); };
        static const std::map<std::string, std::string> s_comparisons = {
            {"EQ", " = "}, {"NE", " <> "}, {"GT", " > "}, {"GE", " >= "}, {"LT", " < "}, {"LE", " <= "}};
        if (StartsWith(label, "AEComparison: "))
        {
            auto op = s_comparisons.find(After(label, "AEComparison: "));
            return child(0) + ((s_comparisons.end() == op) ? " ? " : op->second) + child(1);
        }
        if ("AEAnd" == label || "AEOr" == label)
        {
            return "(" + child(0) + ("AEAnd" == label ? " AND " : " OR ") + child(1) + ")";
        }
        if ("AENot" == label)
        {
            // Adds no parentheses: an AND or OR below brings its own, as in NOT (t.a = 1 AND t.b =
            // 2).
            return "NOT " + child(0);
        }
        if ("AENullPredicate" == label)
        {
            return child(0) + " IS NULL";
        }
        if ("AEBooleanTrue" == label)
        {
            return "TRUE";
        }
        if (StartsWith(label, "AETable: "))
        {
            const std::string name = After(label, "AETable: ");
            // The last dot counts, so c.s.t gives t.
            const size_t dot = name.rfind('.');
            return (std::string::npos == dot) ? name : name.substr(dot + 1);
        }
        if (StartsWith(label, "AEColumn: "))
        {
            return ColumnName(After(label, "AEColumn: "));
        }
        if (StartsWith(label, "AELiteral: "))
        {
            const std::string text = After(label, "AELiteral: ");
            // The last "; " separates the value from its description, so a value with "; " inside
            // stays whole. Without a separator the whole text is the value and goes unquoted,
            // because a search from npos finds nothing.
            const size_t semicolon = text.rfind("; ");
            const std::string value = text.substr(0, semicolon);
            return (std::string::npos != text.find("Character", semicolon)) ? "'" + value + "'" : value;
        }
        // Lists of any other size fall through to the general form, such as ValueList(1, 2).
        if ("AEValueList" == label && 1 == children.size())
        {
            return child(0);
        }
        if ("AEProject" == label)
        {
            return "Project(" + child(0) + ")";
        }
        // Keyed by the whole label; a join not listed here keeps its label without "AE".
        static const std::map<std::string, std::string> s_joins = {{"AEJoin: AE_INNER_JOIN", "Join"},
                                                                   {"AEJoin: AE_LEFT_OUTER_JOIN", "LeftJoin"},
                                                                   {"AEJoin: AE_RIGHT_OUTER_JOIN", "RightJoin"},
                                                                   {"AEJoin: AE_FULL_OUTER_JOIN", "FullJoin"},
                                                                   {"AECrossJoin", "Cross"}};
        auto join = s_joins.find(label);
        std::string name = (s_joins.end() != join) ? join->second
                                                   : (StartsWith(label, "AE") ? label.substr(2) : label);
        if (StartsWith(name, "SubQuery: "))
        {
            name = "Sub " + After(name, "SubQuery: ");
        }
        if (children.empty())
        {
            return name;
        }
        std::string text = name + "(";
        for (size_t i = 0; i < children.size(); ++i)
        {
            text += (0 == i ? "" : ", ") + Render(children[i]);
        }
        return text + ")";
    }

private:
    std::vector<size_t> ChildrenOf(size_t index) const
    {
        std::vector<size_t> children;
        const size_t depth = m_lines[index].m_depth;
        for (size_t i = index + 1; (i < m_lines.size()) && (m_lines[i].m_depth > depth); ++i)
        {
            if (depth + 1 == m_lines[i].m_depth)
            {
                children.push_back(i);
            }
        }
        return children;
    }

    std::vector<Line> m_lines;
};

} // namespace

std::string TreeShape(const std::string& logText)
{
    std::vector<Line> lines;
    std::istringstream stream(logText);
    std::string text;
    while (std::getline(stream, text))
    {
        const size_t start = text.find_first_not_of(' ');
        if (std::string::npos != start)
        {
            lines.push_back({start / 4, text.substr(start)});
        }
    }
    // Render reads the line at its index unchecked, so empty input must be answered here.
    return lines.empty() ? std::string() : Renderer(std::move(lines)).Render(0);
}

} // namespace Test
} // namespace SQLEngine
} // namespace Orvel
