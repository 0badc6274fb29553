/*
 * An exception starts either as finished text or as a message key with a component and optional
 * parameters. Formatting looks the key up in a message source, stores the text in place of the key
 * and takes over the native error code, and later calls reuse that result. The tests follow this
 * change of state, including absent messages and a null source, and check the log text available
 * before it. Further tests run under different ANSI encodings to show that generated text does not
 * depend on them.
 */
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include "Support/CopyEncodingConverter.h"
#include "Support/InvalidOperationException.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "tests/Support/AnsiEncodingScope.h"
#include "tests/Support/TestMessageSource.h"

namespace Orvel {
namespace Support {
namespace {

using Test::TestMessageSource;

// Gives a std::u16string, which compares directly with u"" literals in the expectations.
std::u16string Text(const orvel_wstring& text)
{
    return text.ToStdWString();
}

TEST(ErrorExceptionTest, ConstructorsSetTheirFields)
{
    // Finished text counts as formatted from the start, and GetMessageKey returns that text. Its
    // native error code is -1, while an exception built from a key starts at 0 until a source is
    // asked.
    const ErrorException finished(orvel_wstring(u"Finished text"));
    EXPECT_EQ(DIAG_HY000, finished.GetDiagState());
    EXPECT_EQ(COMPONENT_ID_NONE, finished.GetComponentId());
    EXPECT_EQ(-1, finished.GetNativeErrorCode());
    EXPECT_TRUE(finished.IsMessageFormatted());
    EXPECT_FALSE(finished.HasParameters());
    EXPECT_EQ(u"Finished text", Text(finished.GetMessageKey()));

    const ErrorException keyed(DIAG_22003, COMPONENT_ID_SUPPORT, u"NumericValOutOfRange", 7, 2);
    EXPECT_EQ(DIAG_22003, keyed.GetDiagState());
    EXPECT_FALSE(keyed.HasCustomState());
    EXPECT_EQ(COMPONENT_ID_SUPPORT, keyed.GetComponentId());
    EXPECT_EQ(0, keyed.GetNativeErrorCode());
    EXPECT_EQ(7, keyed.GetRowNumber());
    EXPECT_EQ(2, keyed.GetColumnNumber());
    EXPECT_FALSE(keyed.HasParameters());
    EXPECT_FALSE(keyed.IsMessageFormatted());
    EXPECT_EQ(u"NumericValOutOfRange", Text(keyed.GetMessageKey()));

    // A NULL string is still a parameter: it counts towards the size and stays NULL in the list.
    // Row and column default to -1 when they are not given.
    const ErrorException withParameters(DIAG_HY000, 101, u"Key", {u"a", orvel_wstring()});
    EXPECT_TRUE(withParameters.HasParameters());
    ASSERT_EQ(2u, withParameters.GetMessageParameters().size());
    EXPECT_TRUE(withParameters.GetMessageParameters()[1].IsNull());
    EXPECT_EQ(-1, withParameters.GetRowNumber());
    EXPECT_EQ(-1, withParameters.GetColumnNumber());

    // The custom state is kept beside the enum state, which stays DIAG_HY000. The empty vector is
    // typed out to choose the constructor that takes parameters, and HasParameters is then true
    // although the list holds nothing.
    const ErrorException custom(std::string("HY123"), 101, u"Key", std::vector<orvel_wstring>{});
    EXPECT_EQ(DIAG_HY000, custom.GetDiagState());
    EXPECT_TRUE(custom.HasCustomState());
    EXPECT_EQ("HY123", custom.GetCustomState());
    EXPECT_TRUE(custom.HasParameters());

    // A state longer than five characters is cut, never overruns.
    const ErrorException longState(std::string("ABCDEFGHIJ"), 101, u"Key");
    EXPECT_EQ("ABCDE", longState.GetCustomState());
}

TEST(ErrorExceptionTest, CopyKeepsEveryField)
{
    TestMessageSource source;
    source.Add("en-US", 3, "Key", u"text", 42);
    ErrorException original(std::string("01S02"), 3, u"Key", {u"p"}, 5, 6);
    // Formatting comes before the copy so that the native code, the formatted flag and the text
    // differ from what a new exception holds; a copy that reset them would be noticed.
    original.FormatMessage(&source, "en-US");
    const ErrorException copy(original);
    EXPECT_EQ("01S02", copy.GetCustomState());
    EXPECT_EQ(42, copy.GetNativeErrorCode());
    EXPECT_TRUE(copy.IsMessageFormatted());
    EXPECT_TRUE(copy.HasParameters());
    EXPECT_EQ(5, copy.GetRowNumber());
    EXPECT_EQ(6, copy.GetColumnNumber());
    EXPECT_EQ(u"text", Text(copy.GetMessageKey()));
}

TEST(ErrorExceptionTest, ResolvesKeyThroughTheSourceWithParameters)
{
    TestMessageSource source;
    source.Add("en-US", 3, "CannotOpenFile", u"Cannot open %1: %2", 1001);
    ErrorException error(DIAG_HY000, 3, u"CannotOpenFile", {u"/tmp/x", u"No such file"});

    // GetMessageText formats the exception itself, so the object cannot be const. %1 and %2 are
    // replaced by the parameters in order, and the native code becomes the 1001 registered with
    // the message.
    EXPECT_EQ(u"Cannot open /tmp/x: No such file", Text(error.GetMessageText(&source, "en-US")));
    EXPECT_EQ(1001, error.GetNativeErrorCode());
    EXPECT_TRUE(error.IsMessageFormatted());
    EXPECT_EQ(1, source.m_callsWithParameters);
    EXPECT_EQ(0, source.m_callsWithoutParameters);
    // Once formatted, the text replaces the key and is also the log text.
    EXPECT_EQ(u"Cannot open /tmp/x: No such file", Text(error.GetMessageKey()));
    EXPECT_EQ(u"Cannot open /tmp/x: No such file", Text(error.GetUnformattedText()));
}

TEST(ErrorExceptionTest, EmptyParameterListStillUsesTheLookupWithParameters)
{
    TestMessageSource source;
    source.Add("en-US", 3, "Key", u"text", 1);
    ErrorException error(DIAG_HY000, 3, u"Key", std::vector<orvel_wstring>{});
    // This has to be read before FormatMessage, after which the same call returns the finished
    // text. Row and column are -1 here and print as UNKNOWN, and an empty list prints as [],
    // whereas an exception without parameters has no MessageParameters part.
    EXPECT_EQ(u"Unformatted ErrorException: {MessageKey=\"Key\" ComponentID=3' RowNumber=UNKNOWN "
              u"ColumnNumber=UNKNOWN DiagState=63 MessageParameters=[]}",
              Text(error.GetUnformattedText()));
    error.FormatMessage(&source, "en-US");
    EXPECT_EQ(1, source.m_callsWithParameters);
    EXPECT_EQ(0, source.m_callsWithoutParameters);
}

TEST(ErrorExceptionTest, WithoutParametersUsesTheLookupWithoutParameters)
{
    TestMessageSource source;
    // The placeholder shows which lookup ran: without parameters, %1 is ordinary text and must
    // come through unchanged.
    source.Add("en-US", 3, "Key", u"Value %1 kept", 7);
    ErrorException error(DIAG_HY000, 3, u"Key");
    EXPECT_EQ(u"Value %1 kept", Text(error.GetMessageText(&source, "en-US")));
    EXPECT_EQ(0, source.m_callsWithParameters);
    EXPECT_EQ(1, source.m_callsWithoutParameters);
    EXPECT_EQ(7, error.GetNativeErrorCode());
}

TEST(ErrorExceptionTest, FirstFormattingHoldsForLaterLocales)
{
    TestMessageSource source;
    source.Add("en-US", 3, "Key", u"English", 1);
    source.Add("fr-FR", 3, "Key", u"Français", 2);
    ErrorException error(DIAG_HY000, 3, u"Key");
    EXPECT_EQ(u"English", Text(error.GetMessageText(&source, "en-US")));
    // The second locale has its own text and code, but the stored result wins: the source is not
    // asked again, so the call count stays at 1 and the code at 1 instead of 2.
    EXPECT_EQ(u"English", Text(error.GetMessageText(&source, "fr-FR")));
    EXPECT_EQ(1, error.GetNativeErrorCode());
    EXPECT_EQ(1, source.m_callsWithoutParameters);
}

TEST(ErrorExceptionTest, FormattingAgainKeepsTheText)
{
    TestMessageSource source;
    source.Add("en-US", 3, "Key", u"text", 5);
    ErrorException error(DIAG_HY000, 3, u"Key");
    error.FormatMessage(&source, "en-US");
    // After the first call the key field holds "text". A second lookup would search for that as a
    // key and lose the message, so formatting must do nothing once it is done.
    error.FormatMessage(&source, "en-US");
    EXPECT_EQ(u"text", Text(error.GetMessageKey()));
    EXPECT_EQ(5, error.GetNativeErrorCode());

    ErrorException finished(orvel_wstring(u"Finished"));
    finished.FormatMessage(&source, "en-US");
    EXPECT_EQ(u"Finished", Text(finished.GetMessageText(&source, "en-US")));
    EXPECT_EQ(-1, finished.GetNativeErrorCode());
    // The count covers both exceptions: one lookup for the keyed one and none for the finished
    // one.
    EXPECT_EQ(1, source.m_callsWithoutParameters);
}

TEST(ErrorExceptionTest, MessageNotFound)
{
    // A source that leaves no text: the text is NULL, also for logs.
    TestMessageSource silent;
    ErrorException error(DIAG_HY000, 3, u"Missing");
    // The failed lookup is final too: the exception counts as formatted with a NULL text, and its
    // native code goes from 0 to -1.
    EXPECT_TRUE(error.GetMessageText(&silent, "en-US").IsNull());
    EXPECT_EQ(-1, error.GetNativeErrorCode());
    EXPECT_TRUE(error.IsMessageFormatted());
    EXPECT_TRUE(error.GetUnformattedText().IsNull());

    // A source that says what it could not find: that text is the message.
    TestMessageSource explaining;
    explaining.SetNotFoundText(u"Message Missing not found");
    ErrorException other(DIAG_HY000, 3, u"Missing", {u"x"});
    EXPECT_EQ(u"Message Missing not found", Text(other.GetMessageText(&explaining, "en-US")));
    // A text that explains the failure does not make the lookup a success, so the code is still
    // -1.
    EXPECT_EQ(-1, other.GetNativeErrorCode());
}

TEST(ErrorExceptionTest, NoMessageSourceKeepsTheKey)
{
    TestMessageSource source;
    source.Add("en-US", 3, "Key", u"text", 5);
    ErrorException error(DIAG_HY000, 3, u"Key");
    // The cast selects the raw pointer overload, as a bare nullptr could also suit the shared
    // pointer one. The returned sentence is not stored: the key stays and the exception remains
    // unformatted, which is what lets the second call below succeed.
    EXPECT_EQ(u"Cannot create a message with a NULL message source",
              Text(error.GetMessageText(static_cast<IMessageSource*>(nullptr), "en-US")));
    EXPECT_EQ(-1, error.GetNativeErrorCode());
    EXPECT_FALSE(error.IsMessageFormatted());
    EXPECT_EQ(u"Key", Text(error.GetMessageKey()));
    // A later source still finds the message.
    EXPECT_EQ(u"text", Text(error.GetMessageText(&source, "en-US")));
    EXPECT_EQ(5, error.GetNativeErrorCode());
}

TEST(ErrorExceptionTest, SharedSourceFormIsReleased)
{
    TestMessageSource* source = new TestMessageSource();
    source->Add("en-US", 3, "Key", u"text", 5);
    // The holder owns the source from here on; the raw pointer is kept just to read the count,
    // which must be back at 1 once the call has returned.
    SharedPtr<IMessageSource> holder(source);
    ErrorException error(DIAG_HY000, 3, u"Key");
    EXPECT_EQ(u"text", Text(error.GetMessageText(holder, "en-US")));
    EXPECT_EQ(1, source->GetRefCount());
}

TEST(ErrorExceptionTest, UnformattedText)
{
    struct Case
    {
        ErrorException m_error;
        std::u16string m_expected;
    };
    // The rows cover the special forms: a quote inside a parameter is escaped with a backslash, -1
    // prints as UNKNOWN but -2 as a number, a custom state replaces the DiagState part, and a NULL
    // key or parameter prints as an empty quoted string.
    const Case cases[] = {
        {ErrorException(DIAG_22003, 3, u"NumericValOutOfRange", {u"1e400", u"a\"b"}, 2, -1),
         u"Unformatted ErrorException: {MessageKey=\"NumericValOutOfRange\" ComponentID=3' RowNumber=2 "
         u"ColumnNumber=UNKNOWN DiagState=32 MessageParameters=[\"1e400\", \"a\\\"b\"]}"},
        {ErrorException(DIAG_HY000, 1, u"K", -2, 4),
         u"Unformatted ErrorException: {MessageKey=\"K\" ComponentID=1' RowNumber=-2 ColumnNumber=4 "
         u"DiagState=63}"},
        {ErrorException(std::string("HY000"), 101, u"K", {orvel_wstring()}),
         u"Unformatted ErrorException: {MessageKey=\"K\" ComponentID=101' RowNumber=UNKNOWN "
         u"ColumnNumber=UNKNOWN CustomState=\"HY000\" MessageParameters=[\"\"]}"},
        {ErrorException(DIAG_HY000, 3, orvel_wstring()),
         u"Unformatted ErrorException: {MessageKey=\"\" ComponentID=3' RowNumber=UNKNOWN "
         u"ColumnNumber=UNKNOWN DiagState=63}"},
    };
    // Numbers and states are the system's own ASCII: no ANSI encoding changes them.
    const EncodingType encodings[] = {ENC_UTF8, ENC_UTF16_LE, ENC_UTF32_LE, 41};
    for (EncodingType encoding : encodings)
    {
        // Declared inside the loop, so the object for one encoding is destroyed before the next
        // one is made.
        Orvel::Support::Test::AnsiEncodingScope ansi(encoding);
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.m_expected, Text(c.m_error.GetUnformattedText())) << "ANSI " << encoding;
        }
    }
}

// Every (method, source unit, line) parameter list is readable whatever the
// ANSI encoding: one case per kind of site.
TEST(ErrorExceptionTest, SourcePositionParametersAreAsciiWhateverTheAnsiEncoding)
{
    struct Case
    {
        const char* m_method;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*m_raise)();
    };
    // Each site fails on purpose: a target length of -1, a text length of -5, and an integer read
    // from an attribute that holds a string.
    const Case cases[] = {
        {"EncodingConverter::SetTarget",
         [] {
             CopyEncodingConverter converter(ENC_UTF8, ENC_UTF8, false);
             char target[1];
             converter.SetTarget(target, -1);
         }},
        {"orvel_wstring::orvel_wstring", [] { orvel_wstring text(u"x", -5); }},
        {"GetInt32Value",
         [] { AttributeData::MakeNewWStringAttributeData(orvel_wstring(u"x"))->GetInt32Value(); }},
    };
    for (EncodingType encoding : Orvel::Support::Test::NON_ASCII_ANSI_ENCODINGS)
    {
        Orvel::Support::Test::AnsiEncodingScope ansi(encoding);
        for (const Case& c : cases)
        {
            try
            {
                c.m_raise();
                ADD_FAILURE() << c.m_method << " raised nothing";
            }
            catch (const ErrorException& error)
            {
                const std::vector<orvel_wstring>& parameters = error.GetMessageParameters();
                // The checks below index up to parameters[2], so any other size must end the test
                // here.
                ASSERT_EQ(3u, parameters.size()) << c.m_method;
                EXPECT_EQ(orvel_wstring::FromUtf8(c.m_method), parameters[0]) << "ANSI " << encoding;
                const std::u16string unit = parameters[1].ToStdWString();
                EXPECT_FALSE(unit.empty());
                for (char16_t u : unit)
                {
                    // The range runs from '!' to '~', so spaces and control characters fail as
                    // well. If the bytes "ab" were read as UTF-16LE, they would become the single
                    // unit U+6261, far outside it.
                    EXPECT_TRUE((u'!' <= u) && (u <= u'~')) << c.m_method << " unit " << int(u);
                }
                const std::u16string line = parameters[2].ToStdWString();
                EXPECT_FALSE(line.empty());
                // The line number has to be decimal digits throughout, with no sign, space or
                // separator.
                EXPECT_EQ(std::u16string::npos, line.find_first_not_of(u"0123456789")) << c.m_method;
            }
        }
    }
}

TEST(ErrorExceptionTest, ThrownByValueCaughtByReference)
{
    try
    {
        throw ErrorException(DIAG_HY000, 3, u"Key", {u"p"});
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ(u"Key", Text(error.GetMessageKey()));
        // The parameters must survive the move into the exception object. at() throws on an empty
        // list, where [] would be undefined behaviour.
        EXPECT_EQ(u"p", Text(error.GetMessageParameters().at(0)));
    }
}

} // namespace
} // namespace Support
} // namespace Orvel
