// OutputRecord: the 249-character limit, what end_record sends, and that
// nothing reaches the console before the record ends.
#include "format/output_record.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::MemoryConsole;

void put_text(OutputRecord& rec, std::string_view text) {
  for (char c : text) rec.put_char(c);
}

TEST(OutputRecord, SendsNothingUntilTheRecordEndsThenTextAndCrLf) {
  MemoryConsole con;
  OutputRecord rec;
  put_text(rec, "AB  ");
  EXPECT_EQ(con.output(), "");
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
  rec.end_record(con);
  EXPECT_EQ(con.output(), std::string(249, 'x') + "\r\n");
}

}  // namespace
}  // namespace simeq
