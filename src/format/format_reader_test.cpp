// FormatReader and FormatCursor, without a writer: the descriptor sequences
// a text hands out, the reuse of the text, literal contents, and where a
// malformed text faults.
#include "format/format_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/run_fault.h"

namespace simeq {
namespace {

// The first `count` descriptors of `text`, written compactly: F13.7, I2, X3,
// / for a slash, | for the end-of-format slash, Z, 'text' for a literal (its
// characters as placed, control characters included), ! where the reader
// faulted. `next` walks the text: next_descriptor, or the walk it is tested
// against.
using NextDescriptor = const EditDescriptor& (FormatCursor::*)();
std::string trace(std::string_view text, int count,
                  NextDescriptor next = &FormatCursor::next_descriptor) {
  std::vector<FormatStep> steps(FormatReader::room_for(text));
  FormatCursor cursor(read_format(text, steps));
  std::string out;
  try {
    for (int i = 0; i < count; ++i) {
      if (!out.empty()) out += ' ';
      const EditDescriptor d = (cursor.*next)();
      switch (d.letter) {
        case EditLetter::Literal:
          out += '\'';
          for (char c : d.text) out += c;
          out += '\'';
          break;
        case EditLetter::Z:
          out += 'Z';
          break;
        case EditLetter::Slash:
          out += d.end_of_format ? "|" : "/";
          break;
        case EditLetter::F:
        case EditLetter::E:
        case EditLetter::D:
        case EditLetter::G:
          out += static_cast<char>(d.letter) + std::to_string(d.width) + "." +
                 std::to_string(d.decimals);
          break;
        default:
          out += static_cast<char>(d.letter) + std::to_string(d.width);
      }
    }
  } catch (const FaultRaised& f) {
    EXPECT_EQ(f.fault, RunFault::IllegalFormat);
    out += "!";
  }
  return out;
}

struct Case {
  int line;
  std::string_view text;
  int count;
  std::string_view expected;
};

TEST(FormatReader, HandsOutDescriptorSequences) {
  const Case cases[] = {
      {__LINE__, "(' ',7F13.7)", 11, "' ' F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 | ' ' F13.7"},
      {__LINE__, "('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')", 12,
       "'0DETER  = ' E14.6 / '0         A(1,1)...A(' I2 ',' I2 ')' / ' ' | '0DETER  = '"},
      // Reuse goes back into the group, with both its passes.
      {__LINE__, "(I3,2(I2,I1))", 12, "I3 I2 I1 I2 I1 | I2 I1 I2 I1 | I2"},
      // The last group opened directly inside the outermost pair is the one
      // remembered; inner groups are not, and it stays after it closed.
      {__LINE__, "(I1,(I2),2(I3),I4)", 12, "I1 I2 I3 I3 I4 | I3 I3 I4 | I3 I3"},
      {__LINE__, "(I1,2(I2,(I3)),I4)", 13, "I1 I2 I3 I2 I3 I4 | I2 I3 I2 I3 I4 |"},
      // Repeat counts on every descriptor that takes one.
      {__LINE__, "(2I1,2T3,2A4,2L5,2K6,3/)", 14, "I1 I1 T3 T3 A4 A4 L5 L5 K6 K6 / / / |"},
      {__LINE__, "(2E14.6,2D9.2,2G12.4)", 7, "E14.6 E14.6 D9.2 D9.2 G12.4 G12.4 |"},
      // X takes its count itself; alone or with a count of 0 it is one blank.
      {__LINE__, "(X,3X,0X,2I1)", 6, "X1 X3 X1 I1 I1 |"},
      // A count of 0 is no count: the group runs once.
      {__LINE__, "(0(I1))", 4, "I1 | I1 |"},
      // A count of 0 before a descriptor drops one waiting from Z.
      {__LINE__, "(0I1,2Z,0I2,I3,3Z,I4)", 9, "I1 Z I2 I3 Z I4 I4 I4 |"},
      // A count before a comma still applies; one before a literal is dropped.
      {__LINE__, "(2,I1,3'A',I2)", 5, "I1 I1 'A' I2 |"},
      // Blanks outside literals are ignored, also inside numbers; either case.
      {__LINE__, " ( 1 2 f 1 3 . 7 , i 2 5 5 , 2 5 5 x ) ", 14,
       "F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 F13.7 I255 X255"},
      {__LINE__, "(e9.2,d9.2,g9.2,t1,a1,l1,k1,x)", 9, "E9.2 D9.2 G9.2 T1 A1 L1 K1 X1 |"},
      // A missing d is 0; 255 is the largest number.
      {__LINE__, "(F5.,F255.255)", 3, "F5.0 F255.255 |"},
      // Four levels, the outermost pair included.
      {__LINE__, "((((I1))))", 4, "I1 | I1 |"},
      {__LINE__, "(2(3(I1)))", 8, "I1 I1 I1 I1 I1 I1 | I1"},
      // Z is a descriptor of its own; a count before it waits for what follows.
      {__LINE__, "(Z,I1)", 3, "Z I1 |"},
      {__LINE__, "(2Z,I1,z)", 5, "Z I1 I1 Z |"},
      // Nothing after the outermost right parenthesis is read.
      {__LINE__, "(I1)Q", 3, "I1 | I1"},
      // Literals: '' and && place one character; &c a control character.
      {__LINE__, "('A''B&&C','&G&g&[&m&1(,. )')", 3, "'A'B&C' '\a\a\x1b\r1(,. )' |"},
      {__LINE__, "('')", 2, "'' |"},
      // Every pass of a reused text hands out what the first one did, also
      // where a count from Z waits or a group starts over.
      {__LINE__, "(' ',2F4.1)", 16,
       "' ' F4.1 F4.1 | ' ' F4.1 F4.1 | ' ' F4.1 F4.1 | ' ' F4.1 F4.1 |"},
      {__LINE__, "(2Z,I1,'A',2/)", 21, "Z I1 I1 'A' / / | Z I1 I1 'A' / / | Z I1 I1 'A' / / |"},
      // A count before a right parenthesis waits through it: for what
      // follows the group, for the first pass again, or for the next pass.
      {__LINE__, "(I1,2)", 5, "I1 | I1 I1 |"},
      {__LINE__, "((I1,3)(I2))", 9, "I1 I2 I2 I2 | I2 I2 I2 |"},
      {__LINE__, "(2(I1,3))", 12, "I1 I1 I1 I1 | I1 I1 I1 I1 I1 I1 |"},
      {__LINE__, "(2(I1,2Z))", 8, "I1 Z I1 I1 Z | I1 I1"},
      {__LINE__, "(I1,(I2,3))", 7, "I1 I2 | I2 I2 I2 |"},
      {__LINE__, "(I1,2(I2,'B'),X)", 25,
       "I1 I2 'B' I2 'B' X1 | I2 'B' I2 'B' X1 | I2 'B' I2 'B' X1 | I2 'B' I2 'B' X1 |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(trace(c.text, c.count), c.expected);
    EXPECT_EQ(trace(c.text, c.count, &FormatCursor::next_descriptor_stepwise), c.expected);
  }
}

TEST(FormatReader, MalformedTextFaultsWhereItIsRead) {
  const Case cases[] = {
      {__LINE__, "", 1, "!"},
      {__LINE__, "   ", 1, "!"},
      {__LINE__, "I2)", 1, "!"},
      {__LINE__, "3(I2)", 1, "!"},
      {__LINE__, "(I1,Q)", 2, "I1 !"},
      {__LINE__, "(I1,&)", 2, "I1 !"},
      {__LINE__, "(I1,.)", 2, "I1 !"},
      {__LINE__, "(F13)", 1, "!"},
      {__LINE__, "(F13,7)", 1, "!"},
      {__LINE__, "(E14)", 1, "!"},
      {__LINE__, "(D14)", 1, "!"},
      {__LINE__, "(G14)", 1, "!"},
      {__LINE__, "(F.7)", 1, "!"},
      {__LINE__, "(F0.7)", 1, "!"},
      {__LINE__, "(I)", 1, "!"},
      {__LINE__, "(I0)", 1, "!"},
      {__LINE__, "(T)", 1, "!"},
      {__LINE__, "(A0)", 1, "!"},
      {__LINE__, "(L)", 1, "!"},
      {__LINE__, "(K)", 1, "!"},
      {__LINE__, "(I256)", 1, "!"},
      {__LINE__, "(F5.256)", 1, "!"},
      {__LINE__, "(256X)", 1, "!"},
      {__LINE__, "(2 5 6I1)", 1, "!"},
      {__LINE__, "(99999999999999999999I1)", 1, "!"},
      {__LINE__, "(I1,((((I2)))))", 2, "I1 !"},
      {__LINE__, "('A&'')", 1, "!"},
      // Running off the end of the text: in a literal, after & and outside.
      {__LINE__, "('ABC", 1, "!"},
      {__LINE__, "('ABC&", 1, "!"},
      {__LINE__, "(I1", 2, "I1 !"},
      {__LINE__, "(I1,'A'", 3, "I1 'A' !"},
      {__LINE__, "(2(I1)", 3, "I1 I1 !"},
      {__LINE__, "(F", 1, "!"},
      {__LINE__, "(F5", 1, "!"},
      {__LINE__, "(", 1, "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    EXPECT_EQ(trace(c.text, c.count), c.expected);
    EXPECT_EQ(trace(c.text, c.count, &FormatCursor::next_descriptor_stepwise), c.expected);
  }
}

TEST(FormatReader, LiteralCarriesItsTextAsWritten) {
  constexpr std::string_view kText = "('I9(',I1,'A''&g')";
  std::vector<FormatStep> steps(FormatReader::room_for(kText));
  FormatCursor cursor(read_format(kText, steps));
  EXPECT_EQ(cursor.next_descriptor(),
            (EditDescriptor{EditLetter::Literal, 1, 0, false, LiteralText("I9(")}));
  EXPECT_EQ(cursor.next_descriptor(), (EditDescriptor{EditLetter::I, 1, 0, false}));
  EXPECT_EQ(cursor.next_descriptor().text.written(), "A''&g");
}

// A plain literal places its characters as written; a walk of its text
// must then give them back unchanged.
TEST(LiteralText, PlainOnlyWithoutQuotesOrAmpersands) {
  const struct {
    int line;
    std::string_view written;
    bool plain;
  } cases[] = {
      {__LINE__, "", true},           {__LINE__, " ", true},
      {__LINE__, "0DETER  = ", true}, {__LINE__, "A(1,1)...A(", true},
      {__LINE__, "IT''S", false},     {__LINE__, "&&", false},
      {__LINE__, "&G", false},        {__LINE__, "X&", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.written);
    const LiteralText text(c.written);
    EXPECT_EQ(text.plain(), c.plain);
    if (text.plain()) {
      EXPECT_EQ(std::string(text.begin(), text.end()), c.written);
    }
  }
}

// A text known when the program is built is read then, into the same steps.
constexpr auto kRowSteps = compile_format("(' ',7F13.7)");
static_assert(kRowSteps.size == 4);
static_assert(kRowSteps.steps[0].kind == StepKind::Literal &&
              kRowSteps.steps[0].descriptor.text.written() == " ");
static_assert(kRowSteps.steps[1].kind == StepKind::Count && kRowSteps.steps[1].count == 7);
static_assert(kRowSteps.steps[2].kind == StepKind::Descriptor &&
              kRowSteps.steps[2].descriptor == EditDescriptor{EditLetter::F, 13, 7, false});
static_assert(kRowSteps.steps[3].kind == StepKind::End);
// A malformed one is no error then: the fault waits for the walk.
static_assert(compile_format("(I1,Q)").steps[1].kind == StepKind::Fault);

}  // namespace
}  // namespace simeq
