/*
 * Runs whole scripted dialogs in process and checks the exit status, the screen text, the final
 * RunState, the files and the printer jobs. A script lists the answers in the order the dialog
 * asks for them: a key for the start screen, the setup numbers, the heading, the words, word
 * changes, the cipher question, the preview, then a file and a copy count for each page. Helpers
 * supply the common beginnings, so many tests spell out just the answers they are about. A
 * question added or moved in the dialog shifts the answers after it, and the scripts must follow.
 */
#include "run/run_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "output/page.h"
#include "support/answers.h"
#include "support/in_process_run.h"

namespace lexiweave {
namespace {

using testing::answer_lines;
using testing::plain;
using testing::run_script;
using testing::RunResult;

// What end_if_input_ended prints before it throws. Its leading newline leaves an empty line after
// a refusal that ended its own line.
constexpr const char* ended = "\nTHE INPUT HAS ENDED; NO PUZZLE WAS MADE.\n";

// Everything from the setup questions on; the start screen is the same in
// every run.
std::string dialog(const RunResult& r) {
  const std::string text = r.text();
  // 26 is the length of the prompt with its newline, so the result starts at the first setup
  // question.
  return text.substr(text.find("PRESS ANY KEY TO CONTINUE\n") + 26);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character after the start of a match, so overlapping matches would each
  // be counted.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A complete run after the given setup answers: two words, no changes, a
// plain list, the first preview accepted, no files, no copies.
std::string after_setup(const std::vector<std::string>& setup) {
  // The setup answers must end with a word count of 2. Entry then stops by itself after puma; with
  // a larger count the N meant for the word-change question would be taken as a third word.
  return answer_lines({"go"}) + answer_lines(setup) +
         answer_lines({"HEAD", "lion", "puma", "N", "N", "Y", "N", "0", "N", "0"});
}

TEST(Setup, RefusedWidthsAreAskedAgain) {
  // 41 is refused because 2 * 41 = 82 exceeds the 80 columns, while 40 needs exactly 80 and
  // stands. The answer abc holds no number, so the width keeps the -7 from before and is refused
  // as too narrow again. The final 12 and 2 answer the length and the word count.
  const RunResult r = run_script(after_setup({"41", "3", "0", "-7", "abc", "40", "12", "2"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.state->width, 40);
  const std::string d = dialog(r);
  EXPECT_TRUE(d.starts_with("WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n41\n"
                        "THAT WILL NOT FIT INTO 80 COLUMNS; TRY AGAIN!\n"
                        "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n3\n"
                        "A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n"
                        "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n0\n"
                        "A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n"
                        "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n-7\n"
                        "A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n"
                        "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\nabc\n"
                        "A PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n"
                        "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n40\n"
                        "WHAT IS TO BE THE LENGTH OF THE PUZZLE?\n"))
      << d;
  // Five refused answers and the accepted 40 make six questions.
  EXPECT_EQ(count(d, "WHAT IS TO BE THE WIDTH"), 6u);
}

TEST(Setup, LengthAndWordCountRefusals) {
  // After the width of 12, the lengths 3 and 42 are refused from either side and 10 stands. Of the
  // word counts, 1, 0 and -5 get the lower refusal, 101 gets the upper one, and 2 stands.
  const RunResult r = run_script(after_setup({"12", "3", "42", "10", "1", "0", "-5", "101", "2"}));
  EXPECT_EQ(r.status, 0);
  const std::string d = dialog(r);
  EXPECT_EQ(count(d, "WHAT IS TO BE THE WIDTH"), 1u) << "only the length is asked again";
  EXPECT_EQ(count(d, "A PUZZLE THAT SHORT DOESN'T MAKE SENSE; TRY AGAIN!\n"), 1u);
  EXPECT_EQ(count(d, "THAT WILL NOT FIT INTO 41 ROWS; TRY AGAIN!\n"), 1u);
  EXPECT_EQ(count(d, "SORRY; THERE MUST BE AT LEAST TWO WORDS.\n"), 3u);
  EXPECT_EQ(count(d, "SORRY; THERE CAN BE AT MOST 100 WORDS.\n"), 1u);
  EXPECT_EQ(r.state->length, 10);
}

TEST(Setup, ThreeNumbersOnOneLineAnswerThreeQuestions) {
  // Reading a number leaves the rest of its line pending, so 15 and 2 answer the next two
  // questions with nothing more typed. The expected text therefore shows the line once, after the
  // first question, and the heading still comes from a line of its own.
  const RunResult r = run_script(after_setup({"20 15 2"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.state->width, 20);
  EXPECT_EQ(r.state->length, 15);
  EXPECT_TRUE(dialog(r).starts_with(
      "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n20 15 2\n"
      "WHAT IS TO BE THE LENGTH OF THE PUZZLE?\n"
      "WHAT IS THE MAXIMUM NUMBER OF WORDS IN THE PUZZLE\n"
      "\nNOW ENTER A HEADING THAT WILL BE PRINTED OVER THE PUZZLE:\n(80 CHARACTERS MAXIMUM!)\nHEAD\n"
      "OK . . . ENTER A WORD AT EACH QUESTION MARK.\n"));
}

TEST(Setup, LongestWordIsTheSmallerSide) {
  // Each case gives the width, the length and the expected limit. Both orders of 30 and 12 are
  // tried, so taking one fixed side would fail.
  const std::tuple<int, int, int> cases[] = {{30, 12, 12}, {12, 30, 12}, {20, 20, 20}};
  for (const auto& [width, length, longest] : cases) {
    const RunResult r =
        run_script(after_setup({std::to_string(width), std::to_string(length), "2"}));
    EXPECT_EQ(r.state->max_word_length, longest);
  }
}

TEST(Setup, HeadingKeepsItsFirst80Characters) {
  // Written out in full because after_setup supplies its own heading.
  std::string script = answer_lines({"go", "12", "10", "2", std::string(100, 'h'), "lion", "puma", "N", "N", "Y", "N",
                              "0", "N", "0"});
  const RunResult r = run_script(script);
  EXPECT_EQ(r.state->heading.text(), std::string(80, 'h'));
}

TEST(Flow, StartScreenKeyIsNotAnAnswerAndTheEditionsDifferInTheVersionAndTheDirections) {
  const std::string script = after_setup({"12", "10", "2"});
  const RunResult k = run_script(script, edition_k());
  const RunResult p = run_script(script, edition_p());
  const std::string kt = k.text(), pt = p.text();
  const std::size_t end = kt.find("WHAT IS TO BE");
  // The key that leaves the start screen is not echoed, so its text must be absent from everything
  // before the first question.
  EXPECT_EQ(kt.substr(0, end).find("go"), std::string::npos);
  std::string k_screen = kt.substr(0, end), p_screen = pt.substr(0, pt.find("WHAT IS TO BE"));
  EXPECT_NE(k_screen.find("                              Version 2.4K\n"), std::string::npos);
  // The K screen is turned into the P screen by replacing the two places where they may differ.
  // The comparison at the end then fails on any other difference.
  k_screen.replace(k_screen.find("2.4K"), 4, "2.4P");
  // The padding follows notice_block: 43 characters get (80 - 43) / 2 = 18 spaces, and the 25 of
  // the other line get 27.
  const std::string k_directions = std::string(18, ' ') + "WORDS RUN DOWN, ACROSS AND ON THE DIAGONALS\n";
  const std::string p_directions = std::string(27, ' ') + "WORDS RUN DOWN AND ACROSS\n";
  ASSERT_NE(k_screen.find(k_directions), std::string::npos) << k_screen;
  k_screen.replace(k_screen.find(k_directions), k_directions.size(), p_directions);
  EXPECT_EQ(k_screen, p_screen);
  EXPECT_EQ(k.status, 0);
}

// A handout tells the solver what the screen told its maker: the notice
// under the title is the same on the start screen and on both pages.
TEST(Flow, TheStartScreenAndThePagesCarryTheSameNotice) {
  for (const Edition* edition : {&edition_k(), &edition_p()}) {
    const RunResult r = run_script(after_setup({"12", "10", "2"}), *edition);
    const std::string screen = r.text();
    // 13 is the length of a version text such as "Version 2.4K" plus its newline, so the notice
    // starts on the line below it.
    const std::size_t from = screen.find(std::string(edition->version_text) + "\n") + 13;
    const std::string notice = screen.substr(from, screen.find("THIS PROGRAM IS") - from);
    // Four notice lines and the empty line after them.
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 5) << notice;
    for (PageKind kind : {PageKind::puzzle, PageKind::solution}) {
      const std::string page = plain(compose_page(*r.state, *edition, kind));
      // The notice follows the page's first line, so that line is skipped and as many characters
      // as the screen's notice has are compared.
      EXPECT_EQ(page.substr(page.find('\n') + 1, notice.size()), notice) << edition->program_name;
    }
  }
}

TEST(Corrections, ChangeAWordByNumber) {
  // The first correction replaces word 2 alone, since enter_words is called with the range 1 to 2.
  // Number 9 is beyond the three words and is refused. The empty answer after it keeps 9, because
  // offer_word_changes holds the number outside its loop, so the same refusal appears again.
  const RunResult r = run_script(answer_lines({"go", "12", "10", "3", "H", "lion", "puma", "lynx", "y", "2", "bear",
                                          "Y", "9", "Y", "", "n", "N", "Y", "N", "0", "N", "0"}));
  EXPECT_EQ(r.status, 0);
  const std::string d = dialog(r);
  EXPECT_NE(d.find("\nHere is your word list:\n1 LION 2 PUMA 3 LYNX \n"
                   "Do you want to change a word? (Y or N)  y\n"
                   "Enter number of word to change.  2\n\n"
                   "2 bear\n -BEAR-\n"
                   "\nHere is your word list:\n1 LION 2 BEAR 3 LYNX \n"
                   "Do you want to change a word? (Y or N)  Y\n"
                   "Enter number of word to change.  9\n\nTHERE IS NO WORD NUMBER 9.\n"
                   "\nHere is your word list:\n1 LION 2 BEAR 3 LYNX \n"
                   "Do you want to change a word? (Y or N)  Y\n"
                   "Enter number of word to change.  \n\nTHERE IS NO WORD NUMBER 9.\n"
                   "\nHere is your word list:\n1 LION 2 BEAR 3 LYNX \n"
                   "Do you want to change a word? (Y or N)  n\n"
                   "DO YOU WANT TO ENCRYPT"),
            std::string::npos)
      << d;
}

TEST(Corrections, NoNumberBeforeAnyNumberNamesWordZero) {
  // The number starts at 0 in offer_word_changes and none does not change it, so the range check
  // refuses word 0.
  const RunResult r = run_script(
      answer_lines({"go", "12", "10", "2", "H", "lion", "puma", "Y", "none", "N", "N", "Y", "N", "0", "N", "0"}));
  EXPECT_NE(dialog(r).find("Enter number of word to change.  none\n\nTHERE IS NO WORD NUMBER 0.\n"),
            std::string::npos);
}

TEST(Corrections, StopLineInACorrectionShortensTheList) {
  // The period given for word 3 ends the list there: ant and bee remain, and dog and emu go along
  // with cow.
  const RunResult r = run_script(answer_lines({"go", "12", "10", "5", "H", "ant", "bee", "cow", "dog", "emu", "Y", "3",
                                          ".", "N", "N", "Y", "N", "0", "N", "0"}));
  EXPECT_EQ(r.state->word_count, 2);
  EXPECT_NE(dialog(r).find("3 .\n\nHere is your word list:\n1 ANT 2 BEE \n"), std::string::npos);
}

TEST(Flow, NoWordsAtAllStillMakesAnEmptyPuzzle) {
  // The period at the first question leaves a list of no words. The cipher question is still
  // answered with Y, and the preview and the puzzle file are still made.
  const RunResult r =
      run_script(answer_lines({"go", "6", "5", "4", "H", ".", "N", "Y", "Y", "Y", "page", "0", "N", "0"}));
  EXPECT_EQ(r.status, 0);
  const std::string d = dialog(r);
  EXPECT_NE(d.find("1 .\n\nHere is your word list:\n\nDo you want"), std::string::npos) << d;
  EXPECT_NE(d.find("NOW LET ME PONDER THIS......\n1  "), std::string::npos);
  // An unfilled cell is shown as a dot in the preview, one for each of the six columns.
  EXPECT_NE(d.find("\n                                  . . . . . . \n"), std::string::npos);
  // The file ends with the line above the word list, an empty line and a form feed, with no words
  // between.
  EXPECT_TRUE(r.files.at("page").ends_with("find the words in the puzzle.\r\n\r\n\f"));
}

TEST(Flow, AbortAtTheApprovalEndsWithStatusZeroAndNoPage) {
  // A at the preview makes construct_puzzle return false, and run_dialog returns 0 before either
  // output_page call. The Y and f that follow would name a file, so they show that nothing more is
  // asked.
  const RunResult r = run_script(answer_lines({"go", "12", "10", "2", "H", "lion", "puma", "N", "N", "A", "Y", "f"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.text().ends_with("A - TO ABORT - A\n"));
  EXPECT_TRUE(r.files.empty());
  EXPECT_TRUE(r.printer_jobs.empty());
}

TEST(Flow, RepositionMakesANewArrangement) {
  // R and r both ask for another arrangement and Y accepts the third, which gives three previews.
  const RunResult r = run_script(
      answer_lines({"go", "12", "10", "3", "H", "lion", "puma", "lynx", "N", "N", "R", "r", "Y", "N", "0", "N", "0"}));
  EXPECT_EQ(r.status, 0);
  const std::string d = dialog(r);
  EXPECT_EQ(count(d, "\n1 LION "), 1u + 3u);  // the numbered list, then three passes
  EXPECT_EQ(count(d, "ENTER: Y - TO CONTINUE"), 3u);
  EXPECT_EQ(count(d, "DO YOU WANT TO ENCRYPT"), 1u) << "nothing before construction repeats";
}

// A puzzle too small for its words: the fourth four-letter word in a 4 x 4
// grid fits nowhere unless it crosses.
std::string crowded(const std::vector<std::string>& cant_fit_answers) {
  // Eight words meet the word count exactly, so no period is needed. The first six have no letter
  // in common and cannot cross, and the 16 cells hold at most four such words. The two N answers
  // decline a word change and the cipher, so cant_fit_answers begins at the first question that
  // construction asks.
  return answer_lines({"go", "4", "4", "8", "H", "abcd", "efgh", "ijkl", "mnop", "qrst", "uvwx", "yzab", "cdef", "N", "N"}) +
         answer_lines(cant_fit_answers);
}

TEST(CantFit, DroppedWordsLeaveBothPrintedLists) {
  // Six N answers decline to start over, one for each dropped word. The first Y then accepts the
  // preview and the second asks for the puzzle file.
  const RunResult r = run_script(crowded({"N", "N", "N", "N", "N", "N", "Y", "Y", "page", "0", "N", "0"}));
  EXPECT_EQ(r.status, 0);
  const std::string d = dialog(r);
  const std::size_t dropped = count(d, "DO YOU WANT ME TO START OVER? N\n");
  // A different number of dropped words would shift the later answers, so the test stops here
  // instead of looking up a file that may not exist.
  ASSERT_EQ(dropped, 6u);
  const std::string page = r.files.at("page");
  // 11 is the length of the searched text, so the list starts right after the empty line.
  const std::string list = page.substr(page.find("puzzle.\r\n\r\n") + 11);
  int listed = 0;
  // A dropped word has its entry emptied, which is how the state tells it from a placed one.
  for (int i = 0; i < 8; ++i) listed += !r.state->entry_list[i].empty();
  EXPECT_EQ(static_cast<std::size_t>(listed), 8 - dropped);
  // Each printed word is followed by one space, so counting the spaces counts the words.
  EXPECT_EQ(count(list, " "), static_cast<std::size_t>(listed));
}

TEST(CantFit, StartOverRunsANewPassWithEveryWordStillThere) {
  // The first Y abandons the pass at the first word that does not fit. The N answers after it
  // belong to the new pass.
  const RunResult r = run_script(crowded({"Y", "N", "N", "N", "N", "N", "N", "N", "N", "Y", "N", "0", "N", "0"}));
  EXPECT_EQ(r.status, 0);
  const std::string d = dialog(r);
  const std::size_t first = d.find("DO YOU WANT ME TO START OVER? Y\n");
  ASSERT_NE(first, std::string::npos);
  // 32 is the length of the question with its answer and newline. The seven characters after it
  // must be the first word of the new pass.
  EXPECT_EQ(d.substr(first + 32, 7), "1 ABCD ") << "a new pass, from word 1";
}

std::string to_pages(const std::vector<std::string>& page_answers) {
  // N declines a word change, the first Y takes the cipher and the second accepts the preview. The
  // page answers therefore start at the question whether to put the puzzle in a file.
  return answer_lines({"go", "12", "10", "3", "ANIMALS", "tiger", "horse", "cat", "N", "Y", "Y"}) +
         answer_lines(page_answers);
}

TEST(Pages, FileAndCopiesOfEachPage) {
  const RunResult r = run_script(to_pages({"Y", "puzzle.txt", "3", "y", "solution.txt", "1"}));
  EXPECT_EQ(r.status, 0);
  // The expected pages are composed again from the state the run left behind. The test thus checks
  // where the pages go and how often, not what is on them.
  const std::string puzzle = compose_page(*r.state, edition_k(), PageKind::puzzle);
  const std::string solution = compose_page(*r.state, edition_k(), PageKind::solution);
  EXPECT_EQ(r.files.at("puzzle.txt"), puzzle);
  EXPECT_EQ(r.files.at("solution.txt"), solution);
  ASSERT_EQ(r.printer_jobs.size(), 2u);
  // Three copies make one printer job holding the page three times, not three jobs.
  EXPECT_EQ(r.printer_jobs[0], puzzle + puzzle + puzzle);
  EXPECT_EQ(r.printer_jobs[1], solution);
  EXPECT_TRUE(dialog(r).ends_with("ABORT - Y\n"
                                  "Do you want to put the puzzle in a file? (Y or N) Y\n"
                                  "Enter a file name to receive the puzzle.\npuzzle.txt\n"
                                  "How many copies of the puzzle do you want to print? 3\n"
                                  "Do you want to put the solution in a file? (Y or N) y\n"
                                  "Enter a file name to receive the solution.\nsolution.txt\n"
                                  "How many copies of the solution do you want to print? 1\n"));
}

TEST(Pages, CopiesAnswersAndPendingText) {
  struct Case {
    std::vector<std::string> answers;
    std::size_t puzzle_copies, solution_copies;
  };
  // Each list starts with N to the puzzle's file question. In "2 1" the 2 is the puzzle's copy
  // count and the 1 stays pending. In the second case writing sol discards the 1, so the 4 counts;
  // in the third CON: leaves it pending, so the 5 is not used.
  const Case cases[] = {
      {{"N", "2 1", "N"}, 2, 1},                 // the pending 1 answers the second question
      {{"N", "2 1", "Y", "sol", "4"}, 2, 4},     // a written file discards the pending 1
      {{"N", "2 1", "Y", "CON:", "5"}, 2, 1},    // the console is no file
      {{"N", "none", "N", "zero"}, 0, 0},        // no number prints nothing
      {{"N", "-3", "N", "0"}, 0, 0},
      {{"N", "1", "N", ""}, 1, 0},
  };
  for (const Case& c : cases) {
    const RunResult r = run_script(to_pages(c.answers));
    EXPECT_EQ(r.status, 0);
    const std::string puzzle = compose_page(*r.state, edition_k(), PageKind::puzzle);
    const std::string solution = compose_page(*r.state, edition_k(), PageKind::solution);
    std::vector<std::string> jobs;
    // A count of zero must leave no job at all, so an empty string is added only where copies will
    // fill it.
    if (c.puzzle_copies) jobs.push_back(std::string());
    for (std::size_t i = 0; i < c.puzzle_copies; ++i) jobs.back() += puzzle;
    if (c.solution_copies) jobs.push_back(std::string());
    for (std::size_t i = 0; i < c.solution_copies; ++i) jobs.back() += solution;
    EXPECT_EQ(r.printer_jobs, jobs) << c.answers[1];
  }
}

TEST(Pages, DeviceNamesAsFileNames) {
  // The device names are typed in lower and mixed case and must still be recognised. The puzzle
  // goes to the screen with no copies, and the solution goes to the printer once as a file and
  // twice as copies.
  const RunResult r = run_script(to_pages({"Y", "con:", "0", "Y", "Prn:", "2"}));
  const std::string puzzle = compose_page(*r.state, edition_k(), PageKind::puzzle);
  const std::string solution = compose_page(*r.state, edition_k(), PageKind::solution);
  // The page has its own carriage returns, so it is looked for in the screen's bytes as they were
  // sent.
  EXPECT_NE(r.screen.find("con:\r\n" + puzzle + "How many copies of the puzzle"), std::string::npos);
  ASSERT_EQ(r.printer_jobs.size(), 2u);
  EXPECT_EQ(r.printer_jobs[0], solution) << "the PRN: file is a job of its own";
  EXPECT_EQ(r.printer_jobs[1], solution + solution);
  EXPECT_TRUE(r.files.empty());
}

TEST(Pages, FailuresAreReportedAndTheRunGoesOn) {
  // The first name fails when it is opened, the second when it is written, and the printer refuses
  // both jobs. Each failure gives its own message, the next question still follows, and the status
  // stays 0.
  const RunResult r = run_script(to_pages({"Y", "no/such/dir/p", "1", "Y", "full", "1"}), edition_k(),
                                   {.unopenable = {"no/such/dir/p"}, .unwritable = {"full"}, .printer_fails = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(dialog(r).ends_with("no/such/dir/p\nCan't open no/such/dir/p!!\n"
                                  "How many copies of the puzzle do you want to print? 1\n"
                                  "Can't print the puzzle!!\n"
                                  "Do you want to put the solution in a file? (Y or N) Y\n"
                                  "Enter a file name to receive the solution.\nfull\nCan't write full!!\n"
                                  "How many copies of the solution do you want to print? 1\n"
                                  "Can't print the solution!!\n"));
}

// Names are typed: they reach the devices as typed and the screen as text.
TEST(Pages, ControlBytesOfANameAndTheHeadingAreShownAsText) {
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
  // and the d would become part of it.
  std::string script = to_pages({"Y", "a\x1b[2Jb", "0", "Y", "c\x07""d", "0"});
  RunResult r = run_script(script, edition_k(), {.unopenable = {"a\x1b[2Jb"}, .unwritable = {"c\x07""d"}});
  // On the screen a control byte appears as a caret and a letter or sign: escape as ^[ and bell as
  // ^G.
  EXPECT_NE(dialog(r).find("a^[[2Jb\nCan't open a^[[2Jb!!\n"), std::string::npos);
  EXPECT_NE(dialog(r).find("c^Gd\nCan't write c^Gd!!\n"), std::string::npos);
  ASSERT_EQ(r.device_events.size(), 3u);  // the creations, and the write that failed
  EXPECT_EQ(r.device_events[0].name, "a\x1b[2Jb");
  EXPECT_EQ(r.device_events[2].name, "c\x07""d");

  const std::size_t heading = script.find("ANIMALS");
  ASSERT_NE(heading, std::string::npos);
  // 7 is the length of ANIMALS. The new heading holds an escape sequence, put in here so that the
  // first run has a plain heading.
  script.replace(heading, 7, "ANI\x1b]0;x\x07MALS");
  // The script is cut just before the first file name, which keeps the Y that asks for a file. The
  // search cannot stop at the heading, where the escape follows a capital I.
  r = run_script(script.substr(0, script.find("a\x1b")) + answer_lines({"CON:", "0", "Y", "s.txt", "0"}));
  EXPECT_EQ(r.status, 0);
  // A page composed for a device keeps the heading's control bytes as typed. The one sent to CON:
  // must equal the page composed for the screen, and no escape byte may reach the screen.
  const std::string device_page = compose_page(*r.state, edition_k(), PageKind::puzzle);
  EXPECT_NE(device_page.find("ANI\x1b]0;x\x07MALS"), std::string::npos);
  EXPECT_EQ(r.screen.find('\x1b'), std::string::npos);
  EXPECT_NE(r.screen.find(compose_page(*r.state, edition_k(), PageKind::puzzle, PageReader::screen)),
            std::string::npos);
  EXPECT_EQ(r.files.at("s.txt"), compose_page(*r.state, edition_k(), PageKind::solution));
}

TEST(Pages, EndOfInputTakesTheDefaults) {
  // The input ends after the Y, so the file name is empty and cannot be opened. The remaining
  // questions take no file and no copies, and since the puzzle was made the status is 0.
  RunResult r = run_script(to_pages({"Y"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(dialog(r).ends_with("Enter a file name to receive the puzzle.\nCan't open !!\n"
                                  "How many copies of the puzzle do you want to print? "
                                  "Do you want to put the solution in a file? (Y or N) \n"
                                  "How many copies of the solution do you want to print? "));
  EXPECT_TRUE(r.printer_jobs.empty());
}

TEST(EndOfInput, ARefusedQuestionEndsTheRunWithStatusOne) {
  // Each case pairs a script with the screen text expected just before the closing message. After
  // 50 the input has not yet been found to end, so the width is asked once more; nothing is read,
  // 50 stays and is refused again, and then the run ends. The last two cases reach the same end
  // from word entry.
  const std::pair<std::string, std::string> cases[] = {
      {answer_lines({"go"}), "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\nA PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n"},
      {"", "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\nA PUZZLE THAT NARROW DOESN'T MAKE SENSE; TRY AGAIN!\n"},
      {answer_lines({"go", "50"}), "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n50\n"
                            "THAT WILL NOT FIT INTO 80 COLUMNS; TRY AGAIN!\n"
                            "WHAT IS TO BE THE WIDTH OF THE PUZZLE?\n"
                            "THAT WILL NOT FIT INTO 80 COLUMNS; TRY AGAIN!\n"},
      {answer_lines({"go", "12"}), "WHAT IS TO BE THE LENGTH OF THE PUZZLE?\n"
                            "A PUZZLE THAT SHORT DOESN'T MAKE SENSE; TRY AGAIN!\n"},
      {answer_lines({"go", "12", "50"}), "THAT WILL NOT FIT INTO 41 ROWS; TRY AGAIN!\n"},
      {answer_lines({"go", "12", "10"}), "SORRY; THERE MUST BE AT LEAST TWO WORDS.\n"},
      {answer_lines({"go", "12", "10", "200"}), "SORRY; THERE CAN BE AT MOST 100 WORDS.\n"},
      {answer_lines({"go", "12", "10", "2"}), "(80 CHARACTERS MAXIMUM!)\nOK . . . ENTER A WORD AT EACH QUESTION MARK.\n"
                                       "TO REDO THE PREVIOUS WORD, TYPE A HYPHEN (-).\n"
                                       "IF YOU RUN OUT OF WORDS BEFORE REACHING THE MAXIMUM YOU SPECIFIED,\n"
                                       "TYPE A PERIOD (.).\n1 INPUT ERROR; REDO\n"},
      {answer_lines({"go", "12", "10", "2", "H", "lion"}), "2 INPUT ERROR; REDO\n"},
  };
  for (const auto& [script, last] : cases) {
    const RunResult r = run_script(script);
    EXPECT_EQ(r.status, 1) << script;
    EXPECT_TRUE(r.text().ends_with(last + ended)) << r.text();
  }
}

TEST(EndOfInput, AfterTheWordsEveryQuestionTakesItsDefault) {
  // Nothing after the words refuses an empty answer. The last question is reached, so the missing
  // answer at the preview counts as approval, not as an abort.
  const RunResult r = run_script(answer_lines({"go", "12", "10", "2", "H", "lion", "puma"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.files.empty());
  EXPECT_TRUE(r.text().ends_with("How many copies of the solution do you want to print? "));
}

// A screen that stops taking bytes ends an otherwise good run with status
// 3; the end of the input says more and keeps its status.
TEST(LostScreen, EndsTheRunWithStatus3UnlessTheInputEnded) {
  testing::RunOptions lost_screen;
  lost_screen.screen_error = EPIPE;  // EPIPE: nothing said on standard error
  struct Case {
    std::string script;
    int status;
  };
  // The second script is after_setup cut before the Y that accepts the preview, with an A in its
  // place. The third ends early with status 1, which run_program keeps because it puts 3 only in
  // place of 0.
  const Case cases[] = {
      {to_pages({"Y", "p.txt", "1", "N", "0"}), 3},
      {after_setup({"12", "10", "2"}).substr(0, after_setup({"12", "10", "2"}).find("Y\nN\n0")) +
           "A\n", 3},  // the abort at the preview
      {answer_lines({"go", "12"}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const RunResult r = testing::run_in_process(c.script, lost_screen);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.screen, "");
  }
  // A full disk is said on standard error; a reader that went away is not
  // told.
  EXPECT_EQ(testing::run_in_process(to_pages({"Y", "p.txt", "1", "N", "0"}), lost_screen).failure_lines,
            std::vector<std::string>{});
  testing::RunOptions full_disk;
  full_disk.screen_error = ENOSPC;
  EXPECT_EQ(testing::run_in_process(to_pages({"Y", "p.txt", "1", "N", "0"}), full_disk).failure_lines,
            std::vector<std::string>{"lexiweave-k: standard output: No space left on device"});
  // The message starts with the program name of the edition that ran, so the second edition is
  // tried as well.
  full_disk.edition = &edition_p();
  EXPECT_EQ(testing::run_in_process(to_pages({"Y", "p.txt", "1", "N", "0"}), full_disk).failure_lines,
            std::vector<std::string>{"lexiweave-p: standard output: No space left on device"});

  // The pages are still made as answered.
  const RunResult r = testing::run_in_process(to_pages({"Y", "p.txt", "1", "N", "0"}), lost_screen);
  // Losing the screen does not stop the dialog: the answers are still read, the file is written
  // and the one copy is printed.
  EXPECT_EQ(r.files.at("p.txt"), compose_page(*r.state, edition_k(), PageKind::puzzle));
  EXPECT_EQ(r.printer_jobs.size(), 1u);
}

TEST(Determinism, SameScriptSamePuzzle) {
  const std::string script = to_pages({"Y", "p", "0", "Y", "s", "0"});
  // Words are placed with the help of random numbers, so equal screens and files need the same
  // seed in both runs as well as the same answers.
  const RunResult a = run_script(script), b = run_script(script);
  EXPECT_EQ(a.screen, b.screen);
  EXPECT_EQ(a.files, b.files);
}

}  // namespace
}  // namespace lexiweave
