// OutputRecord: the 249-character limit, what end_record sends, and that
// nothing reaches the console before the record ends.
#include "format/output_record.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::MemoryConsole;

// Goes through put_char alone, which makes it the yardstick for the member put_text below.
void put_text(OutputRecord& rec, std::string_view text) {
  for (char c : text) rec.put_char(c);
}

TEST(OutputRecord, SendsNothingUntilTheRecordEndsThenTextAndCrLf) {
  MemoryConsole con;
  OutputRecord rec;
  put_text(rec, "AB  ");
  EXPECT_EQ(con.output(), "");
  // Columns count from 1, so four characters leave the next one at 5.
  EXPECT_EQ(rec.column(), 5u);
  rec.end_record(con);
  EXPECT_EQ(con.output(), "AB  \r\n");  // trailing blanks are sent
  EXPECT_EQ(rec.column(), 1u);
  EXPECT_EQ(rec.text(), "");
}

TEST(OutputRecord, EmptyRecordIsALineEndAlone) {
  MemoryConsole con;
  OutputRecord rec;
  rec.end_record(con);
  // The first call put the column back to 1, so this one again sends no characters before its CR
  // LF.
  rec.end_record(con);
  EXPECT_EQ(con.output(), "\r\n\r\n");
}

TEST(OutputRecord, SuppressedLineEndHoldsForOneRecordOnly) {
  MemoryConsole con;
  OutputRecord rec;
  rec.suppress_line_end();
  put_text(rec, "AB");
  rec.end_record(con);
  EXPECT_FALSE(rec.line_end_suppressed());
  // Ending the first record cleared the flag, so CD gets the CR LF that AB went without.
  put_text(rec, "CD");
  rec.end_record(con);
  EXPECT_EQ(con.output(), "ABCD\r\n");
}

TEST(OutputRecord, Holds249CharactersAndFaultsOnThe250th) {
  MemoryConsole con;
  OutputRecord rec;
  put_text(rec, std::string(249, 'x'));
  try {
    rec.put_char('y');
    FAIL() << "250th character accepted";
  } catch (const FaultRaised& f) {
    EXPECT_EQ(f.fault, RunFault::LineTooLong);
  }
  EXPECT_EQ(con.output(), "");
  // put_char faults before it stores or moves the column, so the record still holds its 249
  // characters and can be ended as usual.
  rec.end_record(con);
  EXPECT_EQ(con.output(), std::string(249, 'x') + "\r\n");
}

// A text placed at once leaves what its characters placed one by one
// leave: the same record, and the same fault once the record overflows.
TEST(OutputRecord, TextPlacedAtOnceIsItsCharactersOneByOne) {
  struct Case {
    int line;
    std::size_t before;  // characters already in the record
    std::size_t size;
  };
  // The sizes sit around the limit: 200 and 49 fill the record exactly, 200 and 50 overflow by
  // one, and 249 and 0 must not fault, as an empty text needs no column.
  const Case cases[] = {
      {__LINE__, 0, 0},   {__LINE__, 0, 1},    {__LINE__, 0, 21},   {__LINE__, 0, 249},
      {__LINE__, 0, 250}, {__LINE__, 200, 49}, {__LINE__, 200, 50}, {__LINE__, 248, 3},
      {__LINE__, 249, 0}, {__LINE__, 249, 1},  {__LINE__, 13, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    std::string text;
    // Cycling letters make a shifted or missing character show up in the comparison.
    for (std::size_t k = 0; k < c.size; ++k) text.push_back(static_cast<char>('A' + k % 26));
    OutputRecord at_once;
    OutputRecord one_by_one;
    put_text(at_once, std::string(c.before, '-'));
    put_text(one_by_one, std::string(c.before, '-'));
    bool faulted_at_once = false;
    bool faulted_one_by_one = false;
    try {
      at_once.put_text(text);
    } catch (const FaultRaised& f) {
      EXPECT_EQ(f.fault, RunFault::LineTooLong);
      faulted_at_once = true;
    }
    try {
      put_text(one_by_one, text);
    } catch (const FaultRaised&) {
      faulted_one_by_one = true;
    }
    EXPECT_EQ(faulted_at_once, faulted_one_by_one);
    EXPECT_EQ(faulted_at_once, c.before + c.size > OutputRecord::kCapacity);
    // Holds after a fault too: extend refuses the whole text without moving the column, and
    // put_text then places what fits. With 248 and 3, both records keep one more character and
    // stop at 249.
    EXPECT_EQ(at_once.text(), one_by_one.text());
  }
}

}  // namespace
}  // namespace simeq
