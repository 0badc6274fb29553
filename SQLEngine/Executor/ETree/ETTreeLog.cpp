/*
 * Renders an execution tree as indented text, either line by line into a log or as one string.
 * Both ways drive an ETTreeWalker, which supplies each node with its depth; for the log, the
 * visitor carries that depth to the line it writes.
 */
#include "SQLEngine/Executor/ETree/ETTreeLog.h"

#include <vector>

#include "SQLEngine/AETree/AETreeLog.h"
#include "SQLEngine/Executor/ETree/ETNode.h"
#include "SQLEngine/Executor/ETree/ETTreeWalker.h"

namespace Orvel {
namespace SQLEngine {

namespace {
constexpr int32_t ALL_LEVELS = 6;
} // namespace

void ETTreeLogVisitor::DefaultVisit(ETNode* node)
{
    AETreeLog::LogNodeLine(m_log, "ETTreeLogVisitor", m_level, node->GetLogString());
}

ETTreeLog::ETTreeLog(const Support::orvel_wstring& fileName) : DSILog(fileName)
{
    SetLogLevel(ALL_LEVELS);
    SetLogNamespace("Orvel::SQLEngine");
}

void ETTreeLog::FormatLine(int32_t level, const char* namespaceName, const char* className,
                           const char* functionName, const char* format, std::string& lineFormat)
{
    // The bare form gets the first try; a false result means the line is still unformatted and
    // needs the plain layout.
    if (!AETreeLog::FormatBareLine(level, format, lineFormat))
    {
        DSILog::FormatLine(level, namespaceName, className, functionName, format, lineFormat);
    }
}

void ETTreeLog::LogTree(ETNode* root)
{
    ETTreeLogVisitor visitor(this);
    ETTreeWalker walker(root);
    while (walker.HasMore())
    {
        // The level must be read before GetNext, which already moves the walk on to the following
        // node.
        visitor.SetLevel(walker.GetNextLevel());
        walker.GetNext()->Accept(&visitor);
    }
}

Support::orvel_wstring ETTreeLog::QualifierText(const Support::orvel_wstring& part)
{
    return part.IsEmpty() ? Support::orvel_wstring(u"") : part + Support::orvel_wstring(u".");
}

Support::orvel_wstring ETTreeLog::GetTreeText(ETNode* root)
{
    // Counted first, so the line vector is allocated once.
    size_t count = 0;
    for (ETTreeWalker walker(root); walker.HasMore(); walker.GetNext())
    {
        ++count;
    }
    std::vector<std::u16string> lines;
    lines.reserve(count);
    size_t length = 0;
    // A walker runs only once, so the second pass needs a new one.
    for (ETTreeWalker walker(root); walker.HasMore();)
    {
        std::u16string line(4 * walker.GetNextLevel(), u' ');
        line += walker.GetNext()->GetLogString().ToStdWString();
        // The 2 is for the line break. Lines of 5 and 9 units reserve 18 and fill 16, as the last
        // has no break.
        length += line.size() + 2;
        lines.push_back(std::move(line));
    }
    std::u16string text;
    text.reserve(length);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (0 != i)
        {
            text += u"\r\n";
        }
        text += lines[i];
    }
    return Support::orvel_wstring(text);
}

} // namespace SQLEngine
} // namespace Orvel
