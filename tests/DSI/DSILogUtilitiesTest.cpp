/*
 * Runs the password masking over a table of statement texts and compares each result with the
 * exact text expected. Rows that must come back unchanged matter as much as the masked ones: a
 * column named password, or the word inside a literal, has to survive untouched.
 */
#include <gtest/gtest.h>

#include "DSI/DSILogUtilities.h"

namespace Orvel {
namespace DSI {
namespace {

// Passwords in logged statement text: every literal after PASSWORD is masked,
// whatever the spelling of the statement; other text is left alone.
TEST(DSILogUtilitiesTest, MaskPasswords)
{
    // The mask is five asterisks in single quotes, whatever the literal's length or quoting: the
    // doubled quote in 'it''s' does not end the literal, $$p'w$$ comes back in single quotes, and
    // a literal that is never closed is masked up to the end of the text.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT * FROM t", "SELECT * FROM t"},
        {"ALTER ROLE bob WITH PASSWORD = 'secret' AND LOGIN = true",
         "ALTER ROLE bob WITH PASSWORD = '*****' AND LOGIN = true"},
        {"create role r with password='it''s' and superuser = false",
         "create role r with password='*****' and superuser = false"},
        {"CREATE USER u WITH PASSWORD 'x1' NOSUPERUSER", "CREATE USER u WITH PASSWORD '*****' NOSUPERUSER"},
        {"ALTER USER u WITH HASHED PASSWORD '$2a$10$abc'", "ALTER USER u WITH HASHED PASSWORD '*****'"},
        {"ALTER ROLE r WITH PASSWORD = $$p'w$$", "ALTER ROLE r WITH PASSWORD = '*****'"},
        {"CREATE ROLE a WITH PASSWORD = 'one'; CREATE ROLE b WITH Password = 'two'",
         "CREATE ROLE a WITH PASSWORD = '*****'; CREATE ROLE b WITH Password = '*****'"},
        {"ALTER ROLE r WITH PASSWORD = 'never closed", "ALTER ROLE r WITH PASSWORD = '*****'"},
        {"SELECT password FROM users WHERE name = 'x'", "SELECT password FROM users WHERE name = 'x'"},
        {"SELECT passwords, 'a' FROM t", "SELECT passwords, 'a' FROM t"},
        {"INSERT INTO t (k, v) VALUES (1, 'PASSWORD')", "INSERT INTO t (k, v) VALUES (1, 'PASSWORD')"},
        {"PASSWORD", "PASSWORD"},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(expected, DSILogUtilities::MaskPasswords(text)) << text;
    }
}

} // namespace
} // namespace DSI
} // namespace Orvel
