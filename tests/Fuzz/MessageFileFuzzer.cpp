// Feeds the message file loader (Expat) a whole message file, and the
// message placeholder formatting the messages it finds and the input itself.
// The key and package id to look up come from the input's first Key="..."
// and ID="..." attributes, so that found messages are formatted too.
//
// Properties: the lookup either finds a message or reports the key as not
// found (a parse error inside the message text), and raises nothing but
// the driver's own errors; formatting with no parameters leaves a message as
// it is, and so does formatting with parameters a message without "%".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DSI/DSIMessageFile.h"
#include "DSI/DSIMessageSource.h"
#include "Support/ErrorException.h"
#include "tests/Fuzz/FuzzSupport.h"

using namespace Orvel;
using Support::orvel_wstring;

namespace {

const char* const TARGET = "messages";

// The values of the first few attributes named name="...".
std::vector<std::string> AttributeValues(const std::string& text, const std::string& name, size_t limit)
{
    std::vector<std::string> values;
    const std::string lead = name + "=\"";
    size_t position = 0;
    while (values.size() < limit)
    {
        const size_t start = text.find(lead, position);
        if (std::string::npos == start)
        {
            break;
        }
        const size_t first = start + lead.size();
        const size_t end = text.find('"', first);
        if (std::string::npos == end)
        {
            break;
        }
        values.push_back(text.substr(first, end - first));
        position = end + 1;
    }
    return values;
}

void Format(const orvel_wstring& message)
{
    Fuzz::Check(DSI::DSIMessageSource::GetParameterizedMessage(message, {}) == message, TARGET,
                "formatting without parameters changed the message");
    const std::vector<orvel_wstring> parameters = {orvel_wstring(u"first"), orvel_wstring(u""),
                                                   orvel_wstring(u"%1%"), orvel_wstring(u"%")};
    const orvel_wstring formatted = DSI::DSIMessageSource::GetParameterizedMessage(message, parameters);
    bool hasPercent = false;
    for (char16_t c : message.ToStdWString())
    {
        hasPercent = hasPercent || (u'%' == c);
    }
    Fuzz::Check(hasPercent || (formatted == message), TARGET, "formatting changed a message without placeholders");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::InputFile* s_file = new Fuzz::InputFile("Fuzz_en-US.xml");
    s_file->Write(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    // One lookup (each parses the file again): the input's first key, or a
    // key it lacks, in its first package.
    const std::vector<std::string> keys = AttributeValues(text, "Key", 1);
    const std::string key = keys.empty() ? std::string("NoSuchKey") : keys[0];
    const std::vector<std::string> ids = AttributeValues(text, "ID", 1);
    const int32_t component = ids.empty() ? 2 : static_cast<int32_t>(std::strtol(ids[0].c_str(), nullptr, 10));
    // The folder "<name>_<locale>.xml" is found in: no messages folder is set,
    // and the name is a whole path.
    DSI::DSIMessageFile file(s_file->GetFolder() + "/Fuzz", "en-US");
    orvel_wstring message;
    int32_t nativeErrorCode = 0;
    try
    {
        Fuzz::Check(file.FindMessage("en-US", orvel_wstring::FromUtf8(key), component, message, nativeErrorCode),
                    TARGET, "the message file was not opened");
        Fuzz::Check(!message.IsNull(), TARGET, "no message text");
        Format(message);
    }
    catch (const Support::ErrorException&)
    {
        // A native error code or parameter count that is not a number.
    }
    // The input itself as a message: its start is enough for the placeholders.
    Format(orvel_wstring::FromUtf8(text.substr(0, 64)));
    return 0;
}
