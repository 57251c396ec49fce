/*
 * Parses small JSON texts and checks the values, the file:line:column positions they remember and
 * the exact text of errors. Parse returns a Value tree that Get, the typed reads, ToText and
 * Equals work on. A syntax fault throws InputError from Parse itself, while a missing key or a
 * wrong type throws only when the value is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "loader/Json.h"

namespace rada::json {
namespace {

TEST(Json, ReadsValuesWithCommentsAndPositions) {
  const Value v = Parse(
      "// a comment\n"
      "{\n"
      "  \"name\": \"Õpetaja_Lauri_tuba\", /* inline */ \"n\": -12,\n"
      "  \"x\": 2.5e1, \"list\": [true, false, null], \"esc\": \"a\\\"b\\u00e4\\ud83d\\ude00\"\n"
      "}\n",
      "f.json");
  EXPECT_EQ(v.Get("name").AsString(), "Õpetaja_Lauri_tuba");
  EXPECT_EQ(v.Get("n").AsInt32(), -12);
  EXPECT_TRUE(v.Get("n").IsInteger());
  // 2.5e1 is worth 25 yet does not count as an integer: the spelling decides, not the worth.
  EXPECT_FALSE(v.Get("x").IsInteger());
  EXPECT_DOUBLE_EQ(v.Get("x").AsNumber(), 25.0);
  EXPECT_EQ(v.Get("list").AsArray().size(), 3u);
  EXPECT_EQ(v.Get("esc").AsString(), "a\"bä\xF0\x9F\x98\x80");
  EXPECT_EQ(v.Where(), "f.json:2:1");
  EXPECT_EQ(v.Get("name").Where(), "f.json:3:11");
  // After a multi-byte letter the column counts letters, not bytes.
  EXPECT_EQ(v.Get("n").Where(), "f.json:3:51");
}

TEST(Json, SyntaxErrorsSayWhere) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Columns start at 1. In {"a": 1,} the comma is at 8 and the brace at 9, and the error points at
  // the brace; an unterminated string is reported at its opening quote.
  const Case cases[] = {
      {"", "t.json:1:1: the file is empty, expected a JSON value"},
      {"{\"a\": 1,}", "t.json:1:9: trailing comma before '}'"},
      {"{\"a\" 1}", "t.json:1:6: expected ':' after the key \"a\", got '1'"},
      {"[1 2]", "t.json:1:4: expected ',' or ']' in an array, got '2'"},
      {"{\"a\": tru}", "t.json:1:7: expected a JSON value (did you mean true?)"},
      {"{\"a\": \"x\n\"}", "t.json:1:7: unterminated string (a line ends inside it)"},
      {"{\"a\": 1, \"a\": 2}", "t.json:1:10: duplicate key \"a\" (first at line 1)"},
      {"/* open", "t.json:1:1: unterminated /* comment"},
      {"[01]", "t.json:1:2: a number may not start with 0"},
      {"{} x", "t.json:1:4: unexpected 'x' after the end of the document"},
      {"[\"\xC3\"]", "t.json:1:3: invalid UTF-8 (byte 0xC3) in a string"},
      {"[\"\\ud800\"]", "t.json:1:3: a \\u escape of a high surrogate must be followed by a low surrogate"},
      {"[1e999]", "t.json:1:2: the number 1e999 is too large"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.text, "t.json");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(Json, DeepNestingIsRefusedNotACrash) {
  // The brackets are never closed, so the depth limit must stop Parse before it meets the end of
  // the text, which would be a different error.
  const std::string deep(100000, '[');
  try {
    Parse(deep, "deep.json");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("nesting deeper than"), std::string::npos);
  }
}

TEST(Json, TypedReadsFailAtTheValue) {
  const Value v = Parse("{\"a\": \"x\", \"b\": 1.5, \"c\": 3000000000}", "t.json");
  EXPECT_THROW(
      {
        try {
          v.Get("a").AsNumber();
        } catch (const InputError& e) {
          EXPECT_STREQ(e.what(), "t.json:1:7: expected a number, got a string");
          // EXPECT_THROW needs the exception to leave the block, so it is thrown again once its
          // message is checked.
          throw;
        }
      },
      InputError);
  EXPECT_THROW(v.Get("b").AsInteger(), InputError);
  EXPECT_THROW(v.Get("c").AsInt32(), InputError);
  EXPECT_EQ(v.Get("c").AsInteger(), 3000000000LL);
  try {
    v.Get("missing");
    FAIL();
  } catch (const InputError& e) {
    // A missing key has no place of its own, so the error gives the place of the object, 1:1.
    EXPECT_STREQ(e.what(), "t.json:1:1: missing \"missing\"");
  }
  try {
    v.ExpectOnlyKeys({"a", "b"}, "in a test");
    FAIL();
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "t.json:1:22: unknown key \"c\" in a test (known: a, b)");
  }
}

TEST(Json, WritesBackAndCompares) {
  const Value v = Parse("{\"s\": \"ä\\n\", \"a\": [1, 2.50, null, {\"k\": false}]}", "t.json");
  EXPECT_EQ(v.ToText(), "{\"s\":\"ä\\n\",\"a\":[1,2.50,null,{\"k\":false}]}");
  // Key order and number spelling do not count here (1 equals 1.0), though ToText above keeps
  // both, 2.50 included.
  EXPECT_TRUE(v.Equals(Parse("{\"a\": [1.0, 2.5, null, {\"k\": false}], \"s\": \"ä\\n\"}", "u.json")));
  EXPECT_FALSE(v.Equals(Parse("{\"a\": [1, 2.5, null, {\"k\": true}], \"s\": \"ä\\n\"}", "u.json")));
}

}  // namespace
}  // namespace rada::json
