// The key decoder on scripted bytes: which keys a terminal's bytes make, and
// that a lone Escape is told apart from a sequence by a gap, never by eating
// the keys behind it.
#include "runtime/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/console.h"

namespace simeq {
namespace {

constexpr int kTestEscapeWaitMs = 7;

// Bytes in chunks; between two chunks more time passes than any wait, so a
// wait that meets the gap sees no byte. After the last chunk: end of input.
class ScriptedBytes final : public ByteSource {
 public:
  explicit ScriptedBytes(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {
    if (chunks_.empty()) chunks_.emplace_back();
  }

  int next_byte(int wait_ms) override {
    waits.push_back(wait_ms);
    while (pos_ == chunks_[chunk_].size()) {
      if (chunk_ + 1 == chunks_.size()) {
        ended = true;
        return kEndOfInput;
      }
      ++chunk_;
      pos_ = 0;
      if (wait_ms >= 0) return kNoByte;  // the gap outlasts the wait
    }
    return static_cast<unsigned char>(chunks_[chunk_][pos_++]);
  }

  std::vector<int> waits;
  bool ended = false;

 private:
  std::vector<std::string> chunks_;
  std::size_t chunk_ = 0;
  std::size_t pos_ = 0;
};

// Every key up to the Ctrl-Z that the end of input gives.
std::string keys_of(const std::vector<std::string>& chunks) {
  ScriptedBytes bytes(chunks);
  KeyDecoder decoder(bytes, kTestEscapeWaitMs);
  std::string keys;
  for (int guard = 0; guard < 1000; ++guard) {
    const auto k = decoder.next_key(-1);
    if (!k) {
      ADD_FAILURE() << "no key although waiting for ever";
      break;
    }
    if (bytes.ended && *k == key::kCtrlZ) break;
    keys.push_back(static_cast<char>(*k));
  }
  return keys;
}

struct DecodeCase {
  int line;
  std::vector<std::string> chunks;  // a gap between chunks
  std::string keys;
};

TEST(KeyDecoderTest, SequencesBecomeSecondBytesOfTwoByteCodes) {
  // H=72 Up, P=80 Down, K=75 Left, M=77 Right, G=71 Home, O=79 End,
  // I=73 PgUp, Q=81 PgDn, R=82 Insert, ; to D are F1 to F10; Delete is the
  // rub-out key 127.
  const DecodeCase cases[] = {
      {__LINE__, {"\x1b[A\x1b[B\x1b[D\x1b[C"}, "HPKM"},      // xterm, VT100 cursor keys
      {__LINE__, {"\x1bOA\x1bOB\x1bOD\x1bOC"}, "HPKM"},      // the same in application mode
      {__LINE__, {"\x1b[1;5A\x1b[1;2B\x1b[1;3D"}, "HPK"},    // with Ctrl, Shift, Alt
      {__LINE__, {"\x1bO5A"}, "H"},                          // old xterm modifier
      {__LINE__, {"\x1b[H\x1b[F\x1bOH\x1bOF"}, "GOGO"},      // xterm Home, End
      {__LINE__, {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}, "GOGO"},  // VT220, tmux, screen; rxvt
      {__LINE__, {"\x1b[1;5H\x1b[4;2~"}, "GO"},
      {__LINE__, {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, "R\x7fIQ"},
      {__LINE__, {"\x1b[3;5~\x1b[5;2~"}, "\x7fI"},
      {__LINE__, {"\x1b[3^\x1b[5$\x1b[6@"}, "\x7fIQ"},  // rxvt with Ctrl, Shift, both
      {__LINE__, {"\x1bOn"}, "\x7f"},                   // keypad Delete, application mode
      {__LINE__, {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, ";<=>"},
      {__LINE__, {"\x1b[1;5P\x1b[1;2S\x1b[P"}, ";>;"},
      {__LINE__, {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, ";<=>?"},
      {__LINE__, {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}, "@ABCD"},
      {__LINE__, {"\x1b[15;5~\x1b[21;2~"}, "?D"},
      {__LINE__, {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, ";<=>?"},  // Linux console
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(keys_of(c.chunks), c.keys);
  }
}

TEST(KeyDecoderTest, UnknownSequencesAreDroppedWhole) {
  const DecodeCase cases[] = {
      {__LINE__, {"a\x1b[23~b\x1b[24~c"}, "abc"},                  // F11, F12
      {__LINE__, {"\x1b[201~x"}, "x"},                             // a paste end alone
      {__LINE__, {"\x1b[?1;2c\x1b[>0;95;0c"}, ""},                 // reports, not keys
      {__LINE__, {"\x1b[Z\x1b[E\x1b[G\x1bOE\x1bOp"}, ""},          // Shift-Tab, keypad 5, keypad 0
      {__LINE__, {"\x1b[ A\x1b[[Z\x1b[~"}, ""},                    // intermediate, odd forms
      {__LINE__, {"\x1b[99999999999999999~1"}, "1"},               // a huge number
      {__LINE__, {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13A2"}, "H2"},  // long, still a key
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(keys_of(c.chunks), c.keys);
  }
}

TEST(KeyDecoderTest, EscapeAloneIsTheEscapeKeyAndEatsNothing) {
  const DecodeCase cases[] = {
      {__LINE__, {"\x1b", "[A"}, "\x1b[A"},  // the gap comes first: three keys
      {__LINE__, {"9", "9\x1b", "7\r"}, "99\x1b\x37\r"},
      {__LINE__, {"\x1b"}, "\x1b"},    // then end of input
      {__LINE__, {"\x1bx"}, "\x1bx"},  // not a sequence: both are keys
      {__LINE__, {"\x1b\x1b"}, "\x1b\x1b"},
      {__LINE__, {"\x1b\x1b[A"}, "\x1bH"},
      {__LINE__, {"\x1b\r"}, "\x1b\r"},
      {__LINE__, {"\x1b[", "A"}, "A"},  // a sequence broken off by the gap
      {__LINE__, {"\x1b[1;", "5A"}, "5A"},
      {__LINE__, {"\x1b[1\x03", "x"}, "\x03x"},  // a control byte breaks it off and stays
      {__LINE__, {"\x1bO\r"}, "\r"},
      {__LINE__, {"\x1b[[\x7f"}, "\x7f"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(keys_of(c.chunks), c.keys);
  }
}

TEST(KeyDecoderTest, OtherBytesAreKeysAsTheyCome) {
  const DecodeCase cases[] = {
      {__LINE__, {"1,2\r"}, "1,2\r"},
      {__LINE__, {"\x03\x13\x11\x1a\x1c\x08\x7f\t\n"}, "\x03\x13\x11\x1a\x1c\x08\x7f\t\n"},
      {__LINE__, {"\xc3\xa9"}, "\xc3\xa9"},          // UTF-8: two bytes, cut by the line editor
      {__LINE__, {std::string("a\0\0b", 4)}, "ab"},  // code 0 is never a key
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(keys_of(c.chunks), c.keys);
  }
}

// Every key up to the end of input, pasted runs in brackets: "a[1\r]b".
std::string marked_keys_of(const std::vector<std::string>& chunks) {
  ScriptedBytes bytes(chunks);
  KeyDecoder decoder(bytes, kTestEscapeWaitMs);
  std::string keys;
  bool pasted = false;
  for (int guard = 0; guard < 1000; ++guard) {
    const auto k = decoder.next_key(-1);
    if (!k || (bytes.ended && *k == key::kCtrlZ)) break;
    if (decoder.last_key_pasted() != pasted) keys += pasted ? ']' : '[';
    pasted = decoder.last_key_pasted();
    keys.push_back(static_cast<char>(*k));
  }
  return pasted ? keys + ']' : keys;
}

TEST(KeyDecoderTest, PastedTextIsReadAsFromAPipe) {
  const DecodeCase cases[] = {
      // CR, LF and CR LF are one Enter each; LF CR is two.
      {__LINE__, {"a\x1b[200~1,2\r\n3\n\r4\r5\x1b[201~b"}, "a[1,2\r3\r\r4\r5]b"},
      // Control keys are bytes of the text; so are sequences.
      {__LINE__,
       {"\x1b[200~\x03\x13\x1a\x1b[A\x1b[3~\x7f\x1b[201~"},
       "[\x03\x13\x1a\x1b[A\x1b[3~\x7f]"},
      // What only begins like the end of the paste is text too.
      {__LINE__, {"\x1b[200~\x1b[20x\x1b[2011~\x1b\x1b[201~"}, "[\x1b[20x\x1b[2011~\x1b]"},
      {__LINE__, {"\x1b[200~1\r\x1b[201~\n"}, "[1\r]\n"},  // typed keys keep their own rules
      {__LINE__, {"\x1b[200~\x1b[201~\x1b[200~x\x1b[201~\x1b[A"}, "[x]H"},
      {__LINE__,
       {std::string("\x1b[200~1\0\0"
                    "2\x1b[201~",
                    16)},
       "[12]"},                             // code 0 is no key
      {__LINE__, {"\x1b[200~12"}, "[12]"},  // broken off by the end of input
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(marked_keys_of(c.chunks), c.keys);
  }
}

TEST(KeyDecoderTest, WaitsForTheRestOfASequenceOnlyTheEscapeWait) {
  ScriptedBytes bytes({"a\x1b", "\x1b[A"});
  KeyDecoder decoder(bytes, kTestEscapeWaitMs);
  EXPECT_EQ(decoder.next_key(0), 'a');
  EXPECT_EQ(decoder.next_key(0), key::kEscape);
  EXPECT_EQ(bytes.waits, (std::vector<int>{0, 0, kTestEscapeWaitMs}));
  EXPECT_EQ(decoder.next_key(0), key::kUp);
  EXPECT_EQ(bytes.waits.size(), 6u) << "three bytes, no look beyond the sequence";
}

TEST(KeyDecoderTest, LookingNowFindsNothingInAGap) {
  ScriptedBytes bytes({"", "x"});
  KeyDecoder decoder(bytes, kTestEscapeWaitMs);
  EXPECT_EQ(decoder.next_key(0), std::nullopt);
  EXPECT_EQ(decoder.next_key(0), 'x');
}

TEST(KeyDecoderTest, EndOfInputIsCtrlZForEver) {
  ScriptedBytes bytes({"\x1b[1;"});
  KeyDecoder decoder(bytes, kTestEscapeWaitMs);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(decoder.next_key(-1), key::kCtrlZ);
  EXPECT_EQ(decoder.next_key(0), key::kCtrlZ);
  EXPECT_EQ(bytes.waits.size(), 5u) << "four bytes and the end, which is not asked for again";
}

}  // namespace
}  // namespace simeq
