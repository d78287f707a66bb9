// Statement objects made while compiling, and qualified names.
#include <gtest/gtest.h>

#include "interpreter/qualified_name.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/fb/connection.h"

namespace {

// Splitting works from the left: the first part is the database, the second the owner, and
// everything after the second point stays in the name, so a.b.c.d keeps c.d. Brackets around parts
// are removed, text without points is the name alone, and an empty text gives three empty parts.
TEST(SplitQualifiedName, SplitsAtPoints) {
    // Each pair holds the text and its expected parts in the order name, owner, database.
    const std::pair<const char*, QualifiedName> cases[] = {
        {"proc", {"proc", "", ""}},
        {"dbo.proc", {"proc", "dbo", ""}},
        {"sales.dbo.proc", {"proc", "dbo", "sales"}},
        {"a.b.c.d", {"c.d", "b", "a"}},
        {"[sales].[dbo].[my proc]", {"my proc", "dbo", "sales"}},
        {"库.所有者.过程", {"过程", "所有者", "库"}},
        {"", {"", "", ""}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SplitQualifiedName(text), expected);
    }
}

// Builds objects by hand on a bare Tuser_fun, then checks their connection and the live counters.
// The counters must be back where they started once the nodes are freed and the program leaves its
// scope.
TEST(StatementObjects, AreMadeWithoutTheDatabaseAndFreedWithTheirNode) {
    fb::Connection connection("sales");  // never connected: compiling touches no database
    const TLiveCounters before = LiveCounters;
    {
        Tuser_fun program("");
        Tnode_rec* select = NewNode(&program, 5);
        select->line = 3;
        // The provider is named after the counter's next value: a counter at 4 before the call
        // gives prd_5.
        int number = ProviderNumber;
        Tsql_rec* sql = CreateSqlObject(&program, select, &connection);
        EXPECT_EQ(select->select_object, sql);
        EXPECT_EQ(sql->line, 3);
        EXPECT_EQ(sql->provider->name(), "prd_" + std::to_string(number + 1));
        EXPECT_EQ(sql->sql_dataset->connection(), &connection);
        ASSERT_EQ(program.nodes_with_datasets.size(), 1u);

        Tnode_rec* exec = NewNode(&program, 7);
        // CreatePrcObject reads the called name from the token after the node's first token, so
        // the keyword and the callee are chained here by hand.
        Tstatement_rec* keyword = program.token_records.create();
        Tstatement_rec* callee = program.token_records.create();
        keyword->next = callee;
        callee->text = "sales.dbo.calc";
        exec->first_token = keyword;
        Tprc_rec* call = CreatePrcObject(&program, exec, &connection);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->program_name, "calc");
        EXPECT_EQ(call->database_part, "sales");
        // A node with no tokens yields no call object.
        EXPECT_EQ(CreatePrcObject(&program, NewNode(&program, 7), &connection), nullptr);

        Tnode_rec* update = NewNode(&program, 6);
        CreateCmdObject(&program, update, &connection);
        EXPECT_EQ(LiveCounters.sql, before.sql + 1);
        EXPECT_EQ(LiveCounters.cmd, before.cmd + 1);

        // Freeing the node takes its select object out of nodes_with_datasets and lowers the sql
        // counter.
        FreeNode(&program, select);
        EXPECT_EQ(LiveCounters.sql, before.sql);
        EXPECT_TRUE(program.nodes_with_datasets.empty());
        EXPECT_EQ(sql->client_dataset, nullptr);  // its components went with it
        FreeNode(&program, update);
        EXPECT_EQ(LiveCounters.cmd, before.cmd);
    }
    // The call object is not freed by hand; its counter is back only after the program has left
    // its scope.
    EXPECT_EQ(LiveCounters.prc, before.prc);
    EXPECT_EQ(LiveCounters.mdl, before.mdl);
}

}  // namespace
