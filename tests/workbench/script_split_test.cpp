// Splitting scripts into statements, SET TERM recognition, word breaks and statement kinds.
#include "workbench/script_split.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "workbench/qt_text.h"
#include "workbench/script_runner.h"
#include "workbench/sqledit/word_break.h"

namespace {

// Converts a UTF-8 literal to UTF-16 through QString, because ScriptSource holds std::u16string
// while every table in this file is written as narrow UTF-8 strings, including the Chinese and
// accented rows.
std::u16string u16(const std::string& utf8) { return toQString(utf8).toStdU16String(); }
// Does the reverse of u16, so split results can be compared with the UTF-8 expectations and a
// failure prints readable text.
std::string utf8(const std::u16string& text) {
    return fromQString(QString::fromStdU16String(text));
}

// Keeps only each statement's text, in order, so one EXPECT_EQ compares the whole list; the
// positions are checked separately by expectPlacesMatch.
std::vector<std::string> texts(const std::vector<ScriptStatement>& statements) {
    std::vector<std::string> result;
    for (const ScriptStatement& s : statements) result.push_back(utf8(s.text));
    return result;
}

// Each statement's place names its own text in the whole script.
void expectPlacesMatch(const ScriptSource& source, const std::vector<ScriptStatement>& statements) {
    // The bounds are asserted before substr, because substr throws when start is past the end; an
    // ASSERT inside this void helper returns from the helper only, so the remaining statements go
    // unchecked after the first failure.
    for (const ScriptStatement& s : statements) {
        ASSERT_LE(0, s.start);
        ASSERT_LE(s.start, s.end);
        // start and end are UTF-16 code-unit indices into the whole source.text, not into any
        // selection.
        ASSERT_LE(s.end, static_cast<int>(source.text.size()));
        // The text must be an exact slice of the script, so the split drops terminators and
        // surrounding blanks only by choosing where start and end fall.
        EXPECT_EQ(source.text.substr(s.start, s.end - s.start), s.text);
    }
}

// A row pairs a script with the statement texts expected from splitting all of it; name feeds
// SCOPED_TRACE so a failing row can be told apart.
struct SplitCase {
    const char* name;
    const char* script;
    std::vector<std::string> statements;
};

// The rows cover these rules: a terminator inside a string, quoted identifier, comment or q-string
// does not split; blanks and runs of terminators make no statement; a comment between statements
// opens the next one, but a trailing comment alone makes none; a SET TERM line changes the
// terminator and yields no statement. Trace of "set term ;x ;" under ";": the SET TERM statement
// ends at the first ";", so it is "set term" alone and keeps ";". "x" then ends at the next ";"
// and becomes a statement.
const SplitCase kSplitCases[] = {
    {"plain, last without terminator",
     "create table t (a int);\ninsert into t values (1);\nselect a from t",
     {"create table t (a int)", "insert into t values (1)", "select a from t"}},
    {"terminator in a string", "insert into t values ('a;b');select 1 from t;",
     {"insert into t values ('a;b')", "select 1 from t"}},
    {"doubled quote in a string", "insert into t values ('it''s; ok');x",
     {"insert into t values ('it''s; ok')", "x"}},
    {"terminator in a quoted identifier", "select \"a;b\" from t;x",
     {"select \"a;b\" from t", "x"}},
    {"double quote inside a string", "select 'say \"hi;' from t;x",
     {"select 'say \"hi;' from t", "x"}},
    {"terminator in a line comment", "-- first; still comment\nselect 1 from t;x",
     {"-- first; still comment\nselect 1 from t", "x"}},
    {"line comment ended by CR", "select 1 -- one;\rfrom t;x", {"select 1 -- one;\rfrom t", "x"}},
    {"terminator in a block comment", "/* a; b */ select 1 from t; x",
     {"/* a; b */ select 1 from t", "x"}},
    {"quote inside a comment", "select 1 /* it's */ from t; x",
     {"select 1 /* it's */ from t", "x"}},
    {"comment after the last terminator", "select 1 from t; -- done\n/* end; */",
     {"select 1 from t"}},
    {"only comments", "-- a;\n/* b; */\n-- c", {}},
    {"empty script", "", {}},
    {"only blanks and terminators", "  ;\n ;\t;\r\n", {}},
    {"unclosed string runs to the end", "select 'a;b from t", {"select 'a;b from t"}},
    {"unclosed comment runs to the end", "select 1 from t; /* x; y", {"select 1 from t"}},
    {"set term to ^ and back",
     "create table t (a int);\nSET TERM ^ ;\n"
     "create procedure p as begin insert into t values (1); end^\n"
     "SET TERM ; ^\ninsert into t values (2);",
     {"create table t (a int)", "create procedure p as begin insert into t values (1); end",
      "insert into t values (2)"}},
    {"set term in lower case", "set term ^;\nexecute block as begin exit; end^\nset term ;^\nx;",
     {"execute block as begin exit; end", "x"}},
    {"^ in a string and a comment of a block",
     "set term ^ ;\nexecute block as begin /* ^ */ if ('^' = '') then exit; end^\nset term ; ^",
     {"execute block as begin /* ^ */ if ('^' = '') then exit; end"}},
    {"set term ends an unterminated statement",
     "create table t (a int)\nSET TERM ^ ;\nx^", {"create table t (a int)", "x"}},
    // SET TERM alone on its statement sets the terminator it meets, as isql reads it.
    {"set term alone keeps the terminator", "SET TERM ;\nselect 1 from x;",
     {"select 1 from x"}},
    {"set term to the same terminator", "set term ; ;\nselect 1 from x;\nselect 2 from y;",
     {"select 1 from x", "select 2 from y"}},
    {"set term to a doubled terminator", "set term ;; ;\nselect 1 from x;\nselect 2 from y;;",
     {"select 1 from x", "select 2 from y"}},
    {"set term to the terminator and a letter", "set term ;x ;\nselect 1 from y;",
     {"x", "select 1 from y"}},
    // Under another terminator SET TERM alone goes back to ";", as isql does: what follows runs
    // statement by statement, and "SET TERM ^ ^" leaves "^" to the next statement's text.
    {"set term alone under ^ goes back to ;",
     "set term ^ ;\nselect 1 from x^\nset term ^\nselect 2 from y;\nselect 3 from z;",
     {"select 1 from x", "select 2 from y", "select 3 from z"}},
    {"set term alone under !! with a comment",
     "set term !! ;\nexecute block as begin exit; end!!\nset term /* back */ !!\nx;\ny;",
     {"execute block as begin exit; end", "x", "y"}},
    {"set term to the same terminator under ^",
     "set term ^ ;\nselect 1 from x^\nset term ^ ^\nselect 2 from y^\nselect 3 from z;",
     {"select 1 from x", "^\nselect 2 from y^\nselect 3 from z"}},
    {"set term after a comment", "/* back */ set term ; ;\nx;", {"x"}},
    {"a word character as terminator is not recognised", "set term x;\nselect 1 from y;",
     {"set term x", "select 1 from y"}},
    {"update ending in set term", "update t set term;\nselect 1 from y;",
     {"update t set term", "select 1 from y"}},
    {"set term inside a comment is not recognised", "/* SET TERM ^ ; */ select 1 from t; x",
     {"/* SET TERM ^ ; */ select 1 from t", "x"}},
    {"set term at the end of a string", "insert into t (a, s) values (1, 'set term');\nx;",
     {"insert into t (a, s) values (1, 'set term')", "x"}},
    {"set term as a quoted identifier", "select a as \"set term\" from t;x",
     {"select a as \"set term\" from t", "x"}},
    {"set term as the last quoted identifier", "select 1 as \"set term\";x",
     {"select 1 as \"set term\"", "x"}},
    {"set term in a block comment before the terminator", "update t set a = 5 /* set term */;x",
     {"update t set a = 5 /* set term */", "x"}},
    {"set term in a line comment before the terminator", "update t set a = 5 -- set term\n;x",
     {"update t set a = 5 -- set term", "x"}},
    {"two-character terminator",
     "SET TERM !! ;\ncreate procedure p as begin insert into t values (1); end !!\n"
     "SET TERM ; !!\ninsert into t values (2);",
     {"create procedure p as begin insert into t values (1); end", "insert into t values (2)"}},
    {"single characters of a two-character terminator",
     "set term !! ;\nexecute block as begin if (1 != 2) then exit; end!!\nset term ;!!\nx;",
     {"execute block as begin if (1 != 2) then exit; end", "x"}},
    {"two-character terminator in strings and comments",
     "SET TERM ^^ ;\nexecute block as begin /* ^^ */ if ('^^' = '') then exit; end ^^\n"
     "SET TERM ; ^^\nx",
     {"execute block as begin /* ^^ */ if ('^^' = '') then exit; end", "x"}},
    {"set term changed twice in a row",
     "SET TERM && ;\nSET TERM ^ &&\nexecute block as begin exit; end^\nSET TERM ; ^\nx;",
     {"execute block as begin exit; end", "x"}},
    {"a word character inside a longer terminator is not recognised", "set term !x! ;\ny;",
     {"set term !x!", "y"}},
    {"# as terminator and back", "set term # ;\nexecute block as begin exit; end#\nset term ; #\nx;",
     {"execute block as begin exit; end", "x"}},
    {"$ as terminator and back", "set term $ ;\nexecute block as begin exit; end$\nset term ; $\nx;",
     {"execute block as begin exit; end", "x"}},
    {"@ as terminator and back", "set term @ ;\nexecute block as begin exit; end@\nset term ; @\nx;",
     {"execute block as begin exit; end", "x"}},
    {"a comment on the set term lines",
     "set term ^ /* caret */ ;\nexecute block as begin exit; end^\nset term ; /* back */ ^\nx;",
     {"execute block as begin exit; end", "x"}},
    {"set terminator and back",
     "SET TERMINATOR ^ ;\nexecute block as begin exit; end^\nSET TERMINATOR ; ^\nx;",
     {"execute block as begin exit; end", "x"}},
    {"comment lines before and after set term",
     "-- procedures\nset term ^ ;\n-- the block\nexecute block as begin exit; end^\n"
     "-- back\nset term ; ^\n-- done\nx;",
     {"-- the block\nexecute block as begin exit; end", "-- done\nx"}},
    {"a terminator run", ";;;select 1 from t;;;", {"select 1 from t"}},
    {"terminator and quote in a q-string", "select q'{it's; fine}' from t;x",
     {"select q'{it's; fine}' from t", "x"}},
    {"q-strings with other delimiters",
     "select Q'(a;)', q'!b';!', q'[c'';]', q'<d;>' from t;x",
     {"select Q'(a;)', q'!b';!', q'[c'';]', q'<d;>' from t", "x"}},
    {"q ending a word opens no q-string", "select 1 seq from t where seq='a;';x",
     {"select 1 seq from t where seq='a;'", "x"}},
    {"unclosed q-string runs to the end", "select q'{a'; b from t", {"select q'{a'; b from t"}},
    {"chinese text", "insert into t values ('中文;字');select '表' from t",
     {"insert into t values ('中文;字')", "select '表' from t"}},
};

// Each row is split as a whole script built from its text alone; the loop goes on past EXPECT
// failures, so one run reports every failing row.
TEST(SplitScript, Cases) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        const ScriptSource source{u16(c.script)};
        const std::vector<ScriptStatement> statements = SplitScript(source);
        EXPECT_EQ(texts(statements), c.statements);
        expectPlacesMatch(source, statements);
    }
}

// The selection is found by searching, so each row has to choose text whose first occurrence is
// the span it means.
struct SelectionCase {
    const char* name;
    const char* script;
    const char* selected;  // the selection is the first occurrence of this text
    // The statement texts expected from the selected span alone.
    std::vector<std::string> statements;
};

// Only the selected range is read. A SET TERM before the selection has no effect, so the last row
// splits at the ";" inside the block. A quote still open at the selection's end stops there. A
// statement cut by the selection keeps only its selected part, so "1 from a;\nsel" yields "1 from
// a" and "sel".
const SelectionCase kSelectionCases[] = {
    {"middle statement", "select 1 from a;\nselect 2 from b;\nselect 3 from c",
     "select 2 from b;", {"select 2 from b"}},
    {"part of a statement", "select 1 from a;\nselect 2 from b;", "1 from a;\nsel",
     {"1 from a", "sel"}},
    {"set term within the selection",
     "select 0 from z;\nset term ^;\nexecute block as begin exit; end^\nset term ;^\nx;",
     "set term ^;\nexecute block as begin exit; end^", {"execute block as begin exit; end"}},
    {"open quote stops at the selection's end", "select 'a;b' from t;",
     "select 'a;", {"select 'a;"}},
    {"two-character terminator within the selection",
     "select 0 from z;\nSET TERM !! ;\nexecute block as begin exit; end !!\nSET TERM ; !!\nx;",
     "SET TERM !! ;\nexecute block as begin exit; end !!\nSET TERM ; !!\nx;",
     {"execute block as begin exit; end", "x"}},
    {"a set term before the selection does not count",
     "SET TERM !! ;\nexecute block as begin exit; end !!", "execute block as begin exit; end !!",
     {"execute block as begin exit", "end !!"}},
};

TEST(SplitScript, SelectionRunsOnlyTheSelectedText) {
    for (const SelectionCase& c : kSelectionCases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = u16(c.script);
        const std::u16string selected = u16(c.selected);
        // When the selected text is missing, find returns npos and the int cast makes it negative;
        // ASSERT_GE then ends the whole test before a source is built from it.
        const int start = static_cast<int>(text.find(selected));
        ASSERT_GE(start, 0);
        // The fields are text, selection_start and selection_end, as the checks below read them;
        // the end is the start plus the selection's length in UTF-16 code units.
        const ScriptSource source{text, start, start + static_cast<int>(selected.size())};
        const std::vector<ScriptStatement> statements = SplitScript(source);
        EXPECT_EQ(texts(statements), c.statements);
        expectPlacesMatch(source, statements);
        // Every statement must lie wholly inside the selection, even though its positions index
        // the whole text.
        for (const ScriptStatement& s : statements) {
            EXPECT_GE(s.start, source.selection_start);
            EXPECT_LE(s.end, source.selection_end);
        }
    }
}

TEST(SplitScript, ABackwardSelectionIsTheSameRange) {
    // The bounds are given as 16 then 0. The split orders them, so the range is the first 16 code
    // units, "select 1 from a;" (15 characters plus the ";"), and only the first statement comes
    // out.
    const ScriptSource source{u"select 1 from a;select 2 from b", 16, 0};
    EXPECT_EQ(texts(SplitScript(source)), std::vector<std::string>{"select 1 from a"});
}

TEST(SplitScript, TenThousandStatements) {
    // Each line has three semicolons, one in the string, the terminator and one in the comment,
    // yet only the terminator may split.
    std::string script;
    for (int i = 0; i < 10000; ++i)
        script += "insert into t values (" + std::to_string(i) + ", 'a;b'); -- row;\n";
    const ScriptSource source{u16(script)};
    const std::vector<ScriptStatement> statements = SplitScript(source);
    // Exactly 10000, because the comment after the last terminator stands alone and so makes no
    // statement.
    ASSERT_EQ(statements.size(), 10000u);
    // The first statement has no leading comment, since nothing comes before it in the script.
    EXPECT_EQ(utf8(statements.front().text), "insert into t values (0, 'a;b')");
    // The comment after each terminator opens the next statement.
    EXPECT_EQ(utf8(statements.back().text), "-- row;\ninsert into t values (9999, 'a;b')");
    expectPlacesMatch(source, statements);
}

// A run of terminators is no statement, however long: the split reads each character a
// bounded number of times.
TEST(SplitScript, ALongRunOfTerminatorsIsNoStatement) {
    // The final statement has no terminator, so it runs to the end of the text.
    const ScriptSource source{std::u16string(200000, u';') + u"select 1 from t"};
    EXPECT_EQ(texts(SplitScript(source)), std::vector<std::string>{"select 1 from t"});
}

// DetectSetTerm is called as if the splitter had just ended a statement: position sits just past
// the last occurrence of the current terminator.
struct SetTermCase {
    const char* text;        // the terminator found is the text's last one
    const char* terminator;  // the current one
    // The terminator DetectSetTerm should return: the new one when the line is recognised, the
    // current one unchanged otherwise.
    const char* expected;
    int setAt;  // 0-based index of the recognised SET, -1 when nothing is recognised
};

// The rows show these rules. SET and TERM are whole words in any case, separated by blanks or
// comments. TERM, TERMIN and TERMINATOR are accepted, while TER and TERMINATORS are not. The new
// terminator is one run of break characters or #, $ and @, and only comments may follow it before
// the old terminator. A second word, a letter, digit, quote or "=" rejects the line. SET must
// start a word: § breaks words before it, © does not.
const SetTermCase kSetTermCases[] = {
    {"SET TERM ^ ;", ";", "^", 0},
    {"SET TERM ; ^", "^", ";", 0},
    {"x;\n  set   term\t!! ;", ";", "!!", 5},
    {"SET TERM ; !!", "!!", ";", 0},
    {"SET TERM ^^ ;", ";", "^^", 0},
    {"SET TERM && ;", ";", "&&", 0},
    {"SET TERM ! ! ;", ";", ";", -1},  // a second word: the line goes to the server
    {"Set Term ^;", ";", "^", 0},
    {"SET /* why */ TERM ^;", ";", "^", 0},
    {"x§SET TERM ^;", ";", "^", 2},  // the section sign breaks words
    {"x©SET TERM ^;", ";", ";", -1},  // the copyright sign does not
    {"SET中 TERM ^;", ";", ";", -1},
    {"set term x;", ";", ";", -1},
    {"set term _;", ";", ";", -1},
    {"set term !x;", ";", ";", -1},
    {"update t set term;", ";", ";", -1},
    {"update t set a = 1;", ";", ";", -1},
    {"term ^;", ";", ";", -1},
    {"reset term ^;", ";", ";", -1},
    {"set term ^", "^", ";", 0},  // found at the ^: SET TERM alone goes back to ";"
    {"set term !!", "!!", ";", 0},
    {"update t set term ^", "^", "^", -1},
    {"SET TERM ;", ";", ";", 0},
    {"/* c */ set term ;", ";", ";", 8},
    {"select 1 from t set term ;", ";", ";", -1},
    {"values (1, 'set term');", ";", ";", -1},
    {"select 'a' from \"set term\";", ";", ";", -1},
    {"update t set a = 5 /* set term */;", ";", ";", -1},
    {"set 'x' term ^;", ";", ";", -1},
    // The first word after TERM, comments left out, as isql reads it.
    {"set term # ;", ";", "#", 0},
    {"set term $ ;", ";", "$", 0},
    {"set term @ ;", ";", "@", 0},
    {"set term #@$ ;", ";", "#@$", 0},
    {"set term ^ /* caret */ ;", ";", "^", 0},
    {"set term ^/* caret */;", ";", "^", 0},
    {"set term /* caret */ ^;", ";", "^", 0},
    {"set term ^ -- caret\n;", ";", "^", 0},
    {"-- before\nset term ^ ;", ";", "^", 10},
    {"set term ; /* back */ ^", "^", ";", 0},
    {"SET TERMINATOR ^ ;", ";", "^", 0},
    {"set terminator ; ^", "^", ";", 0},
    {"set termin ^ ;", ";", "^", 0},
    {"set ter ^ ;", ";", ";", -1},
    {"set terminators ^ ;", ";", ";", -1},
    {"set term go ;", ";", ";", -1},
    {"set term 1 ;", ";", ";", -1},
    {"set term ^a ;", ";", ";", -1},
    {"set term ^ x ;", ";", ";", -1},
    {"set term '^' ;", ";", ";", -1},
    {"set term \"^\" ;", ";", ";", -1},
    {"set term \u00e9 ;", ";", ";", -1},
    {"update t set term = ^;", ";", ";", -1},
    {"update t set term = 1;", ";", ";", -1},
};

TEST(DetectSetTerm, Cases) {
    for (const SetTermCase& c : kSetTermCases) {
        SCOPED_TRACE(c.text);
        const std::u16string text = u16(c.text);
        const std::u16string terminator = u16(c.terminator);
        // The index just past the last current terminator. In "SET TERM ^ ;" the ";" is at index
        // 11, so found is 12.
        const int found = static_cast<int>(text.rfind(terminator)) + 1;
        // position is passed by reference. On recognition it is moved back to the index of SET,
        // for example 10 in "-- before\nset term ^ ;" (nine characters of comment and a newline);
        // otherwise it must stay at found.
        int position = found;
        EXPECT_EQ(utf8(DetectSetTerm(position, terminator, text)), c.expected);
        EXPECT_EQ(position, c.setAt < 0 ? found : c.setAt);
    }
}

// Only the statement's own text counts: words before its start are not read.
TEST(DetectSetTerm, ReadsFromTheStatementStart) {
    // The ";" at index 3 ends a would-be statement "set", leaving " term ^;" from index 4.
    const std::u16string text = u"set; term ^;";
    int position = static_cast<int>(text.size());
    // The fourth argument is the statement's start. Read from 4 there is no SET, so the terminator
    // stays ";" and position stays at the end, 12.
    EXPECT_EQ(utf8(DetectSetTerm(position, u";", text, 4)), ";");
    EXPECT_EQ(position, static_cast<int>(text.size()));
    // Read from 0, the SET at index 0 counts together with the TERM after the ";", so "^" is
    // recognised and position moves to 0.
    EXPECT_EQ(utf8(DetectSetTerm(position, u";", text, 0)), "^");
    EXPECT_EQ(position, 0);
}

TEST(IsWordBreakChar, BreaksAreBlanksPunctuationAndThreeLatinSigns) {
    // Breaks here are tab, newline, CR, blank, every ASCII punctuation mark except #, $, @ and _,
    // plus §, ° and ´. This table is why "set term #" takes # as a terminator and why "x§SET"
    // starts a new word.
    const std::u16string breaks = u"\t\n\r !\"%&'()*+,-./:;<=>?[\\]^`{|}~\u00a7\u00b0\u00b4";
    for (char16_t c : breaks) EXPECT_TRUE(IsWordBreakChar(c)) << int(c);
    // Letters, digits, _, #, $ and @, and other non-ASCII characters such as ©, é, ÿ and 中, are
    // word characters.
    const std::u16string words = u"aZ09_#$@\u00a9\u00e9\u4e2d\u00ff";
    for (char16_t c : words) EXPECT_FALSE(IsWordBreakChar(c)) << int(c);
    // The codes 0 and 31 are breaks, while 127 (DEL) is a word character.
    EXPECT_TRUE(IsWordBreakChar(0));
    EXPECT_TRUE(IsWordBreakChar(31));
    EXPECT_FALSE(IsWordBreakChar(127));
}

struct KindCase {
    // Plain narrow text, unlike the UTF-16 input of the splitter.
    const char* sql;
    StatementKind kind;
};

// The first word decides, with comments skipped. Create, recreate, alter, drop, comment, declare,
// grant and revoke are Ddl, and SET is Ddl only before GENERATOR or STATISTICS. COMMIT and
// ROLLBACK count only bare or followed by WORK, with at most one ";" and comments after; RETAIN,
// TO SAVEPOINT or a further statement makes the row Other. Empty text is Other.
const KindCase kKindCases[] = {
    {"select * from t", StatementKind::Other},
    {"create table t (a int)", StatementKind::Ddl},
    {"CREATE OR ALTER procedure p as begin end", StatementKind::Ddl},
    {"recreate table t (a int)", StatementKind::Ddl},
    {"Alter table t add b int", StatementKind::Ddl},
    {"drop table t", StatementKind::Ddl},
    {"comment on table t is 'x'", StatementKind::Ddl},
    {"declare external function f returns int by value entry_point 'f' module_name 'm'",
     StatementKind::Ddl},
    {"grant select on t to public", StatementKind::Ddl},
    {"revoke select on t from public", StatementKind::Ddl},
    {"set generator g to 5", StatementKind::Ddl},
    {"SET STATISTICS INDEX i", StatementKind::Ddl},
    {"/* x */ create table t (a int)", StatementKind::Ddl},
    {"set transaction", StatementKind::Other},
    {"commit", StatementKind::Commit},
    {"COMMIT WORK", StatementKind::Commit},
    {"commit /* now */ work -- done", StatementKind::Commit},
    {"commit retain", StatementKind::Other},
    {"commit work retain", StatementKind::Other},
    {"committed", StatementKind::Other},
    {"rollback", StatementKind::Rollback},
    {"Rollback Work", StatementKind::Rollback},
    {"rollback to savepoint s", StatementKind::Other},
    // the ";" a statement keeps under another terminator
    {"commit;", StatementKind::Commit},
    {"commit /* x */ ;", StatementKind::Commit},
    {"commit work;", StatementKind::Commit},
    {"rollback;", StatementKind::Rollback},
    {"rollback ; -- done", StatementKind::Rollback},
    {"commit; insert into t values (1)", StatementKind::Other},
    {"commit retain;", StatementKind::Other},
    {"create table t (a int);", StatementKind::Ddl},
    {"insert into t values (1)", StatementKind::Other},
    {"update t set a = 1", StatementKind::Other},
    {"execute procedure p", StatementKind::Other},
    {"", StatementKind::Other},
};

TEST(ClassifyStatement, Cases) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.sql);
        // Each row is checked independently; SCOPED_TRACE shows the SQL of any row whose kind
        // differs.
        EXPECT_EQ(ClassifyStatement(c.sql), c.kind);
    }
}

}  // namespace
