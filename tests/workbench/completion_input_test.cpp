// What the completion offers at the caret: alias resolution, the mode, the typed word and the
// replaced columns, on lines of text with the Firebird dialect's real keyword table.
#include "workbench/sqledit/completion_input.h"

#include <gtest/gtest.h>

#include <map>

#include "workbench/sqledit/sql_syntax.h"

// Failures print texts, not UTF-16 units.
static void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class CompletionInputTest : public ::testing::Test {
protected:
    CompletionInputTest() : kinds(syntax) {
        syntax.setDialect(TSQLDialect::sqlInterbase6);
        syntax.RebuildKeywords();
        syntax.setTableNames({"ORDERS", "CUSTOMERS"});
        syntax.setProcedureNames({"ADD_ONE"});
    }

    // The host's answer: the items of the objects it knows, by upper-case name.
    ObjectItemsHandler handler() {
        return [this](const QString& name, TtkTokenKind kind, const QString&) {
            asked.push_back(name);
            askedKinds.push_back(kind);
            static const std::map<QString, QString> items = {
                {"ORDERS",
                 "ID\\column{}\\color{clTeal}\\HINT{INTEGER}\rTOTAL\\column{}\\color{"
                 "clTeal}\\HINT{NUMERIC(18,2)}"},
                {"CUSTOMERS",
                 "ID\\column{}\\color{clTeal}\\HINT{INTEGER}\rNAME\\column{}\\color{"
                 "clTeal}\\HINT{VARCHAR(40)}"},
                {"ADD_ONE", "X\\column{}\\color{clTeal}\\HINT{INTEGER}"},
            };
            const auto found = items.find(name.toUpper());
            return found == items.end() ? QString() : found->second;
        };
    }

    SqlSyntax syntax;
    SyntaxWordKinds kinds;
    std::vector<QString> asked;
    std::vector<TtkTokenKind> askedKinds;
};

// The caret is where "|" stands in the text (removed before use); opening 0 is the shortcut.
struct InputCase {
    const char* text;
    char16_t opening;
    ProposalMode mode;
    const char* title;  // the object whose items are offered
    const char* input;  // the current input
    int startOffset;    // completion start minus the caret column
    bool listsAllowed;
};

TextPlace caretOf(QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        const int column = int(lines[i].indexOf(u'|'));
        if (column >= 0) {
            lines[i].remove(column, 1);
            return {column + 1, i};
        }
    }
    return {1, 0};
}

TEST_F(CompletionInputTest, ModeObjectAndReplacedColumns) {
    using enum ProposalMode;
    const InputCase cases[] = {
        // "." after an alias or a name.
        {"select o| from orders o", u'.', ObjectItems, "orders", "", 1, true},
        {"select * from orders o join customers c on c|", u'.', ObjectItems, "customers", "", 1,
         true},
        {"select * from orders o where exists (select 1 from customers c where o|", u'.',
         ObjectItems, "orders", "", 1, true},
        {"orders|", u'.', ObjectItems, "orders", "", 1, true},
        {"execute procedure add_one|", u'.', ObjectItems, "add_one", "", 1, true},
        {"select * from orders, customers x where x|", u'.', ObjectItems, "customers", "", 1, true},
        {"select * from orders as o where o|", u'.', ObjectItems, "orders", "", 1, true},
        {"select * from \"orders\" o where o|", u'.', ObjectItems, "orders", "", 1, true},
        {"select * from (select id from customers) q, orders o where o|", u'.', ObjectItems,
         "orders", "", 1, true},
        {"select * from orders o left outer join customers c on c.id = o|", u'.', ObjectItems,
         "orders", "", 1, true},
        {"select * from orders o where o.id = 1 order by o|", u'.', ObjectItems, "orders", "", 1,
         true},
        {"update orders o set o|", u'.', ObjectItems, "orders", "", 1, true},
        // A blank before the dot offers the variables; choosing one replaces the dot.
        {"select |", u'.', Variables, "", "", 0, true},
        // The search stops at ";"; a word before the dot names nothing.
        {"select x from t; a|", u'.', ObjectItems, "", "", 1, true},
        {"select * from nowhere n where n|", u'.', Keywords, "", "", 1, true},
        // Typing a letter.
        {"update orders set |", u'n', ObjectItems, "orders", "n", 0, true},
        {"select | from orders", u'i', ObjectItems, "orders", "i", 0, true},
        {"select * from |", u'o', Keywords, "", "o", 0, true},
        {"select * from orders where to|", u't', ObjectItems, "orders", "tot", -2, true},
        {"select * from orders where total = |", u'1', ObjectItems, "orders", "1", 0, true},
        {"select @t|", u'o', Keywords, "", "@to", -2, true},
        {"insert into orders (|", u'i', ObjectItems, "orders", "i", 0, true},
        {"select '|", u'a', Keywords, "", "", 0, false},
        {"select 'ab|", u'c', Keywords, "", "ab", 0, false},
        // A comma: nothing of the typed word is kept, the start is after the comma.
        {"select id| from orders", u',', ObjectItems, "orders", "", 1, true},
        {"select id|", u',', Keywords, "", "", 1, true},
        // The shortcut adds no character to the typed word.
        {"select * from ord|", 0, Keywords, "", "ord", -3, true},
        {"select o.| from orders o", 0, ObjectItems, "orders", "", 0, true},
        {"|", 0, Keywords, "", "", 0, true},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList lines = QString::fromUtf8(c.text).split(u'\n');
        const TextPlace caret = caretOf(lines);
        CompletionState state;
        QStringList items{"previous"};
        const QString input = ComputeCompletionInput(StringLines(lines), kinds, caret,
                                                     QChar(c.opening), handler(), state, items);
        EXPECT_EQ(state.listsAllowed, c.listsAllowed);
        EXPECT_EQ(input, QString::fromUtf8(c.input));
        if (!c.listsAllowed) continue;
        EXPECT_EQ(ModeOf(state.Options), c.mode);
        EXPECT_EQ(state.Title, QString::fromUtf8(c.title));
        EXPECT_EQ(state.completionStart, caret.column + c.startOffset);
        if (c.mode == ObjectItems) {
            // Items of the named object, or none at all.
            if (*c.title)
                EXPECT_NE(items, QStringList{"previous"});
            else
                EXPECT_TRUE(items.isEmpty());
        }
    }
}

TEST_F(CompletionInputTest, ObjectItemsComeFromTheHostByNameAndKind) {
    QStringList lines{"select * from orders o, customers c", "where c"};
    CompletionState state;
    QStringList items;
    ComputeCompletionInput(StringLines(lines), kinds, {8, 1}, u'.', handler(), state, items);
    ASSERT_EQ(asked, std::vector<QString>{"customers"});
    EXPECT_EQ(askedKinds.front(), tkTableName);
    EXPECT_EQ(items, (QStringList{"ID\\column{}\\color{clTeal}\\HINT{INTEGER}",
                                  "NAME\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}"}));

    lines = {"execute procedure add_one"};
    ComputeCompletionInput(StringLines(lines), kinds, {26, 0}, u'.', handler(), state, items);
    EXPECT_EQ(askedKinds.back(), tkProcedure);
    EXPECT_EQ(state.Title_kind, tkProcedure);
}

TEST_F(CompletionInputTest, AnObjectWithoutItemsFallsBackToTheKeywords) {
    syntax.setTableNames({"ORDERS", "CUSTOMERS", "EMPTY_TABLE"});
    QStringList lines{"select * from empty_table e where "};
    CompletionState state;
    QStringList items;
    ComputeCompletionInput(StringLines(lines), kinds, {35, 0}, u'e', handler(), state, items);
    EXPECT_EQ(asked, std::vector<QString>{"empty_table"});
    EXPECT_EQ(ModeOf(state.Options), ProposalMode::Keywords);
    EXPECT_TRUE(state.Title.isEmpty());
}

TEST_F(CompletionInputTest, StatementsOverSeveralLines) {
    struct LinesCase {
        const char* text;  // lines separated by "\n", the caret at "|"
        char16_t opening;
        const char* title;
    };
    const LinesCase cases[] = {
        {"select *\nfrom orders o\n\nwhere o|", u'.', "orders"},
        {"select o|\n\nfrom orders o", u'.', "orders"},
        {"update orders\nset |", u't', "orders"},
        {"select * from customers c;\nselect * from orders o where c|", u'.', ""},
        {"select * from customers c\nwhere c.id in (\n  select id from orders o where o|", u'.',
         "orders"},
        {"select * from customers c\nwhere c.id in (\n  select id from orders o where c|", u'.',
         "customers"},
        {"\nselect * from orders\nwhere |", u'i', "orders"},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList lines = QString::fromUtf8(c.text).split(u'\n');
        const TextPlace caret = caretOf(lines);
        CompletionState state;
        QStringList items;
        ComputeCompletionInput(StringLines(lines), kinds, caret, QChar(c.opening), handler(), state,
                               items);
        EXPECT_EQ(state.Title, QString::fromUtf8(c.title));
    }
}

// Columns count UTF-16 units, as the editor's positions in a block do: a character outside
// the basic plane before the caret counts twice and the start still lands on the word.
TEST_F(CompletionInputTest, CharactersOutsideTheBasicPlaneKeepColumnsRight) {
    struct WideCase {
        const char* text;
        char16_t opening;
        const char* title;
        const char* input;
        int start;
    };
    const WideCase cases[] = {
        {"/*😀*/ select o| from orders o", u'.', "orders", "", 17},
        {"select '😀', o| from orders o", u'.', "orders", "", 16},
        {"select * from orders where 名称 = 😀|", 0, "orders", "😀", 33},
        {"select * from orders where 名|", u'称', "orders", "名称", 28},
    };
    for (const WideCase& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList lines{QString::fromUtf8(c.text)};
        const TextPlace caret = caretOf(lines);
        CompletionState state;
        QStringList items;
        const QString input = ComputeCompletionInput(StringLines(lines), kinds, caret,
                                                     QChar(c.opening), handler(), state, items);
        EXPECT_EQ(state.Title, QString::fromUtf8(c.title));
        EXPECT_EQ(input, QString::fromUtf8(c.input));
        EXPECT_EQ(state.completionStart, c.start);
    }
}

TEST(CompletionTypingTest, WhichCharactersOpenThePopup) {
    for (QChar c : QStringLiteral("aZ09_#$@.,名"))
        EXPECT_TRUE(OpensCompletion(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral(" ()[];=+-*/'\"\t"))
        EXPECT_FALSE(OpensCompletion(c)) << QString(c).toStdString();
}

TEST_F(CompletionInputTest, AliasBeforeTheLastDot) {
    struct AliasCase {
        const char* line;
        int caretColumn;
        const char* alias;
    };
    const AliasCase cases[] = {
        {"select o.", 10, "o"}, {"select o.  ", 12, "o"}, {"select ord.x", 13, ""},
        {".", 2, ""},           {"select .", 9, ""},      {"", 1, ""},
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AliasBeforeDot(c.line, c.caretColumn, kinds), QString::fromUtf8(c.alias));
    }
}

TEST(CompletionTextTest, AllItemsFollowTheAlias) {
    const QStringList items{"ID\\column{}\\color{clTeal}\\HINT{INTEGER}",
                            "NAME\\column{}\\color{clTeal}\\HINT{VARCHAR(40)}",
                            "TOTAL\\column{}\\color{clTeal}\\HINT{NUMERIC(18,2)}"};
    EXPECT_EQ(AllItemsText(items, "o"), "ID,o.NAME,o.TOTAL");
    EXPECT_EQ(AllItemsText(items, ""), "ID,NAME,TOTAL");
    EXPECT_EQ(AllItemsText({}, "o"), "");
}

TEST(CompletionOptionsTest, MaskPositions) {
    EXPECT_EQ(kDefaultCompletionOptions.mask(), 834);
    TSynCompletionOptions options = kEditorCompletionOptions;
    EXPECT_FALSE(options.contains(scoEndCharCompletion));
    EXPECT_TRUE(options.contains(scoUsePrettyText));
    options.include(scoUsekeyList);
    EXPECT_EQ(ModeOf(options), ProposalMode::Keywords);
    options.include(scoUseparamList);
    EXPECT_EQ(ModeOf(options), ProposalMode::Variables);
    options.exclude(scoUsekeyList);
    EXPECT_EQ(ModeOf(options), ProposalMode::ObjectItems);
    EXPECT_EQ(TSynCompletionOptions(1u << 10).contains(scoUseparamList), true);
}

}  // namespace
