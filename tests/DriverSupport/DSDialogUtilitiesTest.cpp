/*
 * Exercises the dialog helpers and the form they act on without a real screen: ScriptedDialogHost
 * supplies the desktop size, answers path questions from a queue and records the warnings shown.
 * Each test builds its own DSDialogForm, adds controls under numeric ids, drives them through the
 * helpers or the form's own Type, Click and Press, and then reads the control's fields back. Tests
 * that need no desktop and no questions pass a null host.
 */
#include "DriverSupport/DSDialogUtilities.h"

#include <gtest/gtest.h>

#include "DriverSupport/DSDialogForm.h"
#include "tests/DriverSupport/ScriptedDialogHost.h"
#include "tests/Support/TestDirectory.h"

namespace Orvel {
namespace DriverSupport {
namespace {

using Support::orvel_wstring;
using Test::ScriptedDialogHost;

TEST(DSDialogUtilitiesTest, CenteringKeepsTheBoxOnTheDesktop)
{
    struct Case
    {
        // Left, top, right and bottom edges, not a position with a size: {10, 5, 31, 16} is 21
        // wide and 11 high.
        int32_t m_reference[4];
        int32_t m_width;
        int32_t m_height;
        int32_t m_x;
        int32_t m_y;
    };
    const int32_t desktop[4] = {0, 0, 80, 24};
    // For the fourth row the centred x is 60 + (20 - 40) / 2 = 50, and 50 + 40 passes the right
    // edge 80, so x becomes 80 - 40 = 40. Likewise y is 18 + (6 - 10) / 2 = 16, and 16 + 10 passes
    // 24, giving 14.
    const Case cases[] = {
        {{0, 0, 80, 24}, 40, 10, 20, 7},    // centred on the desktop
        {{10, 5, 31, 16}, 10, 4, 15, 8},    // over a parent, truncated halves
        {{0, 0, 80, 24}, 40, 30, 20, 0},    // taller than the desktop: at its top
        {{60, 18, 80, 24}, 40, 10, 40, 14}, // would pass right and bottom: pushed in
        {{-30, -10, 0, 0}, 20, 6, 0, 0},    // would start left of and above the desktop
    };
    for (const Case& c : cases)
    {
        // No case expects -1, so an output that CenterIn leaves unwritten shows up as a failure.
        int32_t x = -1;
        int32_t y = -1;
        DSDialogUtilities::CenterIn(c.m_reference, desktop, c.m_width, c.m_height, x, y);
        EXPECT_EQ(c.m_x, x) << c.m_reference[0] << "," << c.m_reference[1];
        EXPECT_EQ(c.m_y, y) << c.m_reference[0] << "," << c.m_reference[1];
    }

    // A box taller than the desktop that would start below its top ends on its bottom edge.
    int32_t x = 0;
    int32_t y = 0;
    const int32_t low[4] = {0, 20, 80, 40};
    // The centred y is 20 + (20 - 30) / 2 = 15; 15 + 30 passes 24, so y becomes 24 - 30 = -6. That
    // result is not raised to 0 again, unlike the third row above, whose centred y of -3 was
    // already above the top.
    DSDialogUtilities::CenterIn(low, desktop, 10, 30, x, y);
    EXPECT_EQ(-6, y);

    ScriptedDialogHost host;
    host.m_width = 100;
    host.m_height = 40;
    DSDialogForm parentless(&host, nullptr);
    parentless.m_width = 50;
    parentless.m_height = 20;
    // Without a parent the host's desktop is the reference: (100 - 50) / 2 = 25 and (40 - 20) / 2
    // = 10.
    DSDialogUtilities::CenterWindow(parentless);
    EXPECT_EQ(25, parentless.m_x);
    EXPECT_EQ(10, parentless.m_y);
}

TEST(DSDialogUtilitiesTest, TextsAreTrimmedAndAppendedAtTheEnd)
{
    DSDialogForm form(nullptr, nullptr);
    form.Add(5, DS_CONTROL_EDIT, orvel_wstring(u"  word \t"));
    form.Add(6, DS_CONTROL_EDIT, orvel_wstring(u"   "));
    form.Add(7, DS_CONTROL_RESULTS, orvel_wstring());
    EXPECT_EQ(u"word", DSDialogUtilities::GetTrimmedText(form, 5).ToStdWString());
    EXPECT_FALSE(DSDialogUtilities::IsEmpty(form, 5));
    EXPECT_TRUE(DSDialogUtilities::IsEmpty(form, 6));
    EXPECT_TRUE(DSDialogUtilities::IsEmpty(form, 7));
    // Control 7 starts with a default-constructed text, so the first append also covers adding to
    // a text that was never set.
    DSDialogUtilities::AppendText(form, 7, orvel_wstring(u"one\r\n"));
    DSDialogUtilities::AppendText(form, 7, orvel_wstring(u"two"));
    EXPECT_EQ(u"one\r\ntwo", form.Get(7).m_text.ToStdWString());
    // A null string is stored as an empty one, so code reading the control afterwards need not
    // tell the two apart.
    DSDialogUtilities::SetText(form, 6, orvel_wstring());
    EXPECT_FALSE(form.Get(6).m_text.IsNull());
}

TEST(DSDialogUtilitiesTest, TypingFollowsTheControlsLimitsAndState)
{
    DSDialogForm form(nullptr, nullptr);
    int32_t changes = 0;
    // Set before the controls are added, so the final count would also reveal a notification sent
    // by Add.
    form.SetProcedure([&](DSDialogForm&, int32_t, int32_t notification) {
        changes += (DS_NOTIFY_TEXT_CHANGED == notification) ? 1 : 0;
        return true;
    });
    form.Add(1, DS_CONTROL_EDIT, orvel_wstring(u"")).m_limit = 4;
    form.Add(2, DS_CONTROL_DIGITS, orvel_wstring(u"12"));
    form.Add(3, DS_CONTROL_EDIT, orvel_wstring(u"")).m_isEnabled = false;
    // Too long an input is cut to the limit and still counts as typed.
    EXPECT_TRUE(form.Type(1, orvel_wstring(u"abcdef")));
    EXPECT_EQ(u"abcd", form.Get(1).m_text.ToStdWString());
    // One wrong character refuses the whole input; the digits before it are not kept.
    EXPECT_FALSE(form.Type(2, orvel_wstring(u"12a")));
    EXPECT_EQ(u"12", form.Get(2).m_text.ToStdWString());
    EXPECT_TRUE(form.Type(2, orvel_wstring(u"123")));
    EXPECT_FALSE(form.Type(3, orvel_wstring(u"x")));
    // Only the two accepted inputs, "abcd" and "123", notify; the refused ones must stay silent.
    EXPECT_EQ(2, changes);
}

TEST(DSDialogUtilitiesTest, ChoosingAFileAsksAgainUntilItExistsOrTheUserCancels)
{
    Support::Test::TestDirectory directory;
    Support::Test::TestDirectory::WriteFile(directory / "ca.pem", "x");
    ScriptedDialogHost host;
    DSDialogForm form(&host, nullptr);
    form.Add(1, DS_CONTROL_FILE, orvel_wstring(u"/old/path"));

    // Cancelled: unchanged.
    DSDialogUtilities::ChooseFile(form, 1, nullptr);
    EXPECT_EQ(u"/old/path", form.Get(1).m_text.ToStdWString());
    // The control's present text is what the user is offered as a starting point.
    EXPECT_EQ("/old/path", host.m_proposedPaths.back());

    // A missing file, then a folder, are refused with a warning; the file is taken.
    host.m_paths = {directory / "missing.pem", directory.Path(), " " + (directory / "ca.pem") + " "};
    DSDialogUtilities::ChooseFile(form, 1, nullptr);
    EXPECT_EQ(directory / "ca.pem", form.Get(1).m_text.ToUtf8String());
    ASSERT_EQ(2u, host.m_messages.size());
    EXPECT_EQ("DSN Configuration Error", host.m_messages[0].first);
    EXPECT_NE(std::string::npos, host.m_messages[0].second.find("DSFileNotFound"));

    host.m_paths = {directory / "ca.pem"};
    orvel_wstring folder(u"");
    form.Add(2, DS_CONTROL_DIRECTORY, orvel_wstring(u""));
    // The reverse of the file case: an existing file is refused as a folder, and the next answer
    // is taken.
    host.m_paths = {directory / "ca.pem", directory.Path()};
    EXPECT_TRUE(DSDialogUtilities::ChooseDirectory(form, 2, orvel_wstring(u"Folder")));
    EXPECT_EQ(directory.Path(), form.Get(2).m_text.ToUtf8String());
}

TEST(DSDialogUtilitiesTest, ClicksFollowTheControlsKind)
{
    DSDialogForm form(nullptr, nullptr);
    form.Add(1, DS_CONTROL_RADIO, orvel_wstring(u"a")).m_group = 1;
    form.Add(2, DS_CONTROL_RADIO, orvel_wstring(u"b")).m_group = 1;
    form.Add(3, DS_CONTROL_RADIO, orvel_wstring(u"c")).m_group = 2;
    form.Add(4, DS_CONTROL_CHECK, orvel_wstring(u"d"));
    form.Add(5, DS_CONTROL_BUTTON, orvel_wstring(u"e")).m_isVisible = false;
    form.Get(1).m_isChecked = true;
    form.Get(3).m_isChecked = true;
    // Checking a radio button clears only those of its own group: 1 is cleared, while 3 in group 2
    // keeps its mark.
    EXPECT_TRUE(form.Click(2));
    EXPECT_FALSE(form.Get(1).m_isChecked);
    EXPECT_TRUE(form.Get(2).m_isChecked);
    EXPECT_TRUE(form.Get(3).m_isChecked);
    // Each click flips a check box, so two clicks bring it back to unchecked.
    EXPECT_TRUE(form.Click(4));
    EXPECT_TRUE(form.Click(4));
    EXPECT_FALSE(form.Get(4).m_isChecked);
    // An invisible button cannot be reached.
    EXPECT_FALSE(form.Press(5));
    // An unknown id is a programming error and throws; no control is made up for it.
    EXPECT_THROW(form.Get(99), std::logic_error);
}

} // namespace
} // namespace DriverSupport
} // namespace Orvel
