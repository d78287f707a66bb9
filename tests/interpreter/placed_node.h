// A registry entry "p_calc" of two lines whose select node starts at line 2, column 8: the
// place errors raised at that node report.
#pragma once

#include "interpreter/fun_rec.h"
#include "interpreter/records.h"
#include "interpreter/user_fun.h"

struct PlacedNode {
    PlacedNode() {
        entry.name = "p_calc";
        entry.program = CreateUserFun("select 1\nselect x", &entry, nullptr);
        token = entry.program->token_records.create();
        token->line = 2;
        token->column = 8;
        node = NewNode(entry.program.get(), 5);
        node->line = 2;
        node->first_token = token;
    }

    Tfun_rec entry;
    Tstatement_rec* token = nullptr;
    Tnode_rec* node = nullptr;
};
