// The picture sources: the parser's and the compiler's messages name the file
// and line at fault, and the derived pictures (eyes shut, torso behind an
// arm, blow-up differences) come out as the sources say.
#include "tools/sprites/sprite_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sprites/sprite_compiler.h"

namespace botnim::sprites {
namespace {

// Each row ends in a newline, so the result can be followed directly by another picture line, and
// a count of n adds exactly n lines to the numbering the tests expect.
std::string rows(int count, const std::string& row) {
  std::string text;
  for (int i = 0; i < count; ++i) text += row + "\n";
  return text;
}

// A full 10x18 picture in colour 0, which is written as a dot. It takes 18 lines after its picture
// line.
const std::string blank_arm = rows(18, "..........");

// Catches only SourceError, so an exception of another type fails the test by itself. "no error"
// starts with none of the expected places, so a source wrongly accepted is reported too.
std::string error_of_parse(const std::string& text) {
  try {
    parse_sprite_source(text, "pics.txt");
  } catch (const SourceError& error) {
    return error.what();
  }
  return "no error";
}

// Parsing happens inside the same try, so a slip in a test's source text comes back as a message
// as well and shows up in the comparison.
std::string error_of_compile(const std::string& text, const std::string& name) {
  try {
    compile_picture(parse_sprite_source(text, "pics.txt"), name);
  } catch (const SourceError& error) {
    return error.what();
  }
  return "no error";
}

// One faulty source and the two parts of the message it must cause. `what` only labels the case
// when a check fails.
struct BadSource {
  const char* what;
  std::string text;
  const char* where;    // the message starts with this
  const char* message;  // and holds this
};

TEST(SpriteSourceParser, ErrorsNameTheFileAndLine) {
  const std::vector<BadSource> cases = {
      {"short row", "# arm\npicture ARMS_A.BIN 10x18\n" + rows(3, "..........") + ".........\n",
       "pics.txt:6:", "9 pixels wide"},
      {"long row", "picture ARMS_A.BIN 10x18\n...........\n", "pics.txt:2:", "11 pixels wide"},
      {"unknown pixel", "picture ARMS_A.BIN 10x18\n" + rows(2, "..........") + "....x.....\n",
       "pics.txt:4:", "'x' in column 5"},
      {"file ends early", "picture ARMS_A.BIN 10x18\n" + rows(17, ".........."),
       "pics.txt:18:", "17 of 18 rows"},
      {"blank line inside", "picture ARMS_A.BIN 10x18\n" + rows(4, "..........") + "\n",
       "pics.txt:6:", "4 rows"},
      {"no box", "\n\npicture ARMS_A.BIN\n", "pics.txt:3:", "picture NAME WIDTHxHEIGHT"},
      {"bad box", "picture ARMS_A.BIN 10by18\n", "pics.txt:1:", "not a box"},
      {"unknown option", "picture ARMS_A.BIN 10x18 mirror=yes\n",
       "pics.txt:1:", "unknown option \"mirror\""},
      {"bad behind", "picture ARMS_A.BIN 10x18 behind=BODY.BIN\n",
       "pics.txt:1:", "behind=NAME@X,Y"},
      {"stray text", "pixels come later\n", "pics.txt:1:", "expected a picture line"},
  };
  for (const BadSource& bad : cases) {
    const std::string message = error_of_parse(bad.text);
    EXPECT_TRUE(message.starts_with(bad.where)) << bad.what << ": " << message;
    EXPECT_NE(message.find(bad.message), std::string::npos) << bad.what << ": " << message;
  }
}

TEST(SpriteSourceParser, ReadsPicturesCommentsAndOptions) {
  // Mixes a CRLF line end, trailing blanks, a lower-case name and comments between pictures, all
  // of which the parser has to accept.
  const std::string text = "# two pictures\r\n\npicture arms_b.bin 10x18 behind=BODY.BIN@16,0  \n" +
                           blank_arm + "\n# next\npicture FIRE_A.BIN 24x18 shown-after=X\n" +
                           rows(18, std::string(24, '3'));
  const auto pictures = parse_sprite_source(text, "p.txt");
  // ASSERT, because the lines below index both elements.
  ASSERT_EQ(pictures.size(), 2u);
  // The name keeps the case it was written in.
  EXPECT_EQ(pictures[0].name, "arms_b.bin");
  EXPECT_EQ(pictures[0].line, 3);
  EXPECT_EQ(pictures[0].behind, "BODY.BIN");
  EXPECT_EQ(pictures[0].behind_x, 16);
  EXPECT_EQ(pictures[0].behind_y, 0);
  // No picture X exists here. The parser only records the name; whether a source makes it is
  // checked when compiling.
  EXPECT_EQ(pictures[1].shown_after, "X");
  EXPECT_EQ(pictures[1].rows.back(), std::string(24, '3'));
  EXPECT_EQ(pictures[1].where(2), "p.txt:27");
}

TEST(SpriteSourceCompiler, ErrorsNameTheFileAndLine) {
  const std::string body = "picture BODY.BIN 24x27\n" + rows(27, std::string(24, '2'));
  const std::vector<BadSource> cases = {
      {"not a game picture", "picture ARMS_Z.BIN 10x18\n" + blank_arm,
       "pics.txt:1:", "not a game picture"},
      {"wrong box for its kind", "\npicture HEAD_A.BIN 10x18\n" + blank_arm,
       "pics.txt:2:", "HEAD_A.BIN is 24x18"},
      {"made twice",
       "picture ARMS_A.BIN 10x18\n" + blank_arm + "picture arms_a.bin 10x18\n" + blank_arm,
       "pics.txt:20:", "first at pics.txt:1"},
      {"blink twin collides", "picture ARMS_A.BIN 10x18 blink=ARMS_A.BIN\n" + blank_arm,
       "pics.txt:1:", "made twice"},
      {"torso without behind",
       "picture ARMS_A.BIN 10x18\n" + rows(5, "..........") + "...:......\n" +
           rows(12, ".........."),
       "pics.txt:7:", "needs behind="},
      {"torso outside the body",
       body + "picture ARMS_A.BIN 10x18 behind=BODY.BIN@16,0\n" + rows(3, "..........") +
           ".........:\n" + rows(14, ".........."),
       "pics.txt:33:", "lies outside BODY.BIN"},
      {"behind names nothing", "picture ARMS_A.BIN 10x18 behind=BODY.BIN@0,0\n" + blank_arm,
       "pics.txt:1:", "which no source makes"},
      {"shown-after names nothing", "picture ARMS_A.BIN 10x18 shown-after=ARMS_B.BIN\n" + blank_arm,
       "pics.txt:1:", "which no source makes"},
  };
  for (const BadSource& bad : cases) {
    // ARMS_A.BIN is asked for even where the source makes only ARMS_Z.BIN or HEAD_A.BIN. Those
    // cases expect the complaint about the source itself, so the sources must be checked before
    // the name is looked up.
    const std::string message = error_of_compile(bad.text, "ARMS_A.BIN");
    EXPECT_TRUE(message.starts_with(bad.where)) << bad.what << ": " << message;
    EXPECT_NE(message.find(bad.message), std::string::npos) << bad.what << ": " << message;
  }
}

TEST(SpriteSourceCompiler, AnIncompleteSetNamesWhatIsMissing) {
  try {
    // Unlike compile_picture, which is asked for one name, this call wants the full set of game
    // pictures. The message must list the absent ones and leave out the one supplied.
    compile_pictures(parse_sprite_source("picture ARMS_A.BIN 10x18\n" + blank_arm, "p.txt"));
    FAIL() << "an incomplete set compiled";
  } catch (const SourceError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("HEAD_A.BIN"), std::string::npos) << message;
    EXPECT_NE(message.find("SCREEN.BIN"), std::string::npos) << message;
    EXPECT_EQ(message.find("ARMS_A.BIN"), std::string::npos) << message;
  }
}

TEST(SpriteSourceCompiler, EyesShutTwinTurnsEyesIntoLids) {
  std::string head = "picture HEAD_A.BIN 24x18 blink=BLINK_A.BIN\n";
  // Two eye pixels, a lid pixel and 21 of colour 2 make up the 24 columns. Both eye and lid marks
  // are colour 3 while open; shut, an eye turns to 0 and a lid to 1.
  head += "oo-" + std::string(21, '2') + "\n" + rows(17, std::string(24, '1'));
  const auto sources = parse_sprite_source(head, "h.txt");
  const ImageBuffer open = compile_picture(sources, "HEAD_A.BIN");
  // BLINK_A.BIN has no picture line of its own and exists only through the blink option of
  // HEAD_A.BIN.
  const ImageBuffer shut = compile_picture(sources, "BLINK_A.BIN");
  EXPECT_EQ(image_pixel(open, 0, 0), 3);
  EXPECT_EQ(image_pixel(open, 2, 0), 3);
  EXPECT_EQ(image_pixel(shut, 0, 0), 0);
  EXPECT_EQ(image_pixel(shut, 1, 0), 0);
  EXPECT_EQ(image_pixel(shut, 2, 0), 1);
  // Plain digits must come through the twin unchanged.
  for (int x = 3; x < 24; ++x) EXPECT_EQ(image_pixel(shut, x, 0), 2) << x;
  EXPECT_EQ(image_pixel(shut, 23, 17), 1);
}

TEST(SpriteSourceCompiler, TorsoPixelsComeFromThePictureBehind) {
  // A body with a different colour in every column, so a wrong offset shows.
  std::string body_row;
  // Indexing the literal turns a column into its pixel character, with the dot standing for 0.
  for (int x = 0; x < 24; ++x) body_row += ".123"[x % 4];
  const std::string text = "picture BODY.BIN 24x27\n" + rows(27, body_row) +
                           "picture ARMS_B.BIN 10x18 behind=BODY.BIN@16,0\n" +
                           rows(18, "::::::::3.");
  const ImageBuffer arm = compile_picture(parse_sprite_source(text, "a.txt"), "ARMS_B.BIN");
  // First and last row of the arm. Arm column x shows body column 16 + x, so the eighth torso
  // pixel, x = 7, reads column 23, the body's last.
  for (int y : {0, 17})
    for (int x = 0; x < 8; ++x) EXPECT_EQ(image_pixel(arm, x, y), (16 + x) % 4) << x << "," << y;
  // Columns 8 and 9 would lie beyond the body, so they have to be the arm's own pixels.
  EXPECT_EQ(image_pixel(arm, 8, 5), 3);
  EXPECT_EQ(image_pixel(arm, 9, 5), 0);
}

TEST(SpriteSourceCompiler, BlowUpFilesHoldTheDifferenceToThePictureShownBefore) {
  // The two pictures differ in rows 0 to 19 and agree from row 20 down, so the difference must be
  // blank there.
  const std::string first = rows(20, std::string(24, '.')) + rows(22, std::string(24, '3'));
  const std::string second = rows(10, std::string(24, '2')) + rows(32, std::string(24, '3'));
  const std::string text = "picture BLOW_B.BIN 24x42\n" + first +
                           "picture BLOW_C.BIN 24x42 shown-after=BLOW_B.BIN\n" + second;
  const auto sources = parse_sprite_source(text, "b.txt");
  // Without shown-after the file holds the picture as drawn; C holds its picture xor that of B.
  const ImageBuffer b = compile_picture(sources, "BLOW_B.BIN");
  const ImageBuffer c = compile_picture(sources, "BLOW_C.BIN");
  // Putting B and then C with xor over colour 1 leaves the second picture xor 1.
  for (int y = 0; y < 42; ++y) {
    const int expected_shown = y < 10 ? 2 : 3;
    // Row 5: 1 ^ 0 ^ 2 = 3, which is 1 ^ 2. Row 30: 1 ^ 3 ^ 0 = 2, which is 1 ^ 3. Rows are of one
    // colour, so column 0 stands for the whole row.
    EXPECT_EQ((1 ^ image_pixel(b, 0, y) ^ image_pixel(c, 0, y)), (1 ^ expected_shown)) << y;
  }
  EXPECT_EQ(image_pixel(c, 5, 5), 2);   // 2 over nothing
  EXPECT_EQ(image_pixel(c, 5, 15), 3);  // 3 over nothing
  EXPECT_EQ(image_pixel(c, 5, 30), 0);  // 3 over 3
}

}  // namespace
}  // namespace botnim::sprites
