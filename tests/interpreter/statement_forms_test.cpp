// The statement forms: if, while, both case forms, select as a statement and as a value,
// exists, the cursor statements, exec, set and set options, labels, headers, data-changing and
// table statements, and every failure of these forms with its exact text and place.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "interpreter/parser.h"
#include "interpreter/statement_objects.h"
#include "platform/fb/connection.h"
#include "tree_dump.h"

namespace {

using tree_dump::ParsedProgram;

// One parse case: a program text and the exact text parsed.tree() must return for it, each node
// line ending in a newline and each child indented two spaces under its parent.
struct TreeCase {
    // Parsed as a whole program, so several statements may follow each other on separate lines or
    // after a ";".
    const char* source;
    const char* tree;
};

// The tree lines are those of DumpTreeWithRanges: part label, kind, line, first..last token
// ("*" marks a token the parser inserted), the statement objects, and the node's range along
// the expression chain ({kind} for a placeholder).
const TreeCase kIfAndWhileCases[] = {
    // An else with or without ";" before it gives the same tree.
    {"if @a > 1 then @b = 1 else @b = 2",
     "if L1 'if'1:1..';'*1:33 = if @a > 1 then @b = 1 ;* else @b = 2 ;*\n"
     "  cond: expr L1 'if'1:1..'then'1:11 = if @a > 1 then\n"
     "  then: expr L1 '@b'1:16..';'*1:21 = @b = 1 ;*\n"
     "  else: expr L1 '@b'1:28..';'*1:33 = @b = 2 ;*\n"},
    {"if @a > 1 then @b = 1; else @b = 2;",
     "if L1 'if'1:1..';'1:35 = if @a > 1 then @b = 1 ; else @b = 2 ;\n"
     "  cond: expr L1 'if'1:1..'then'1:11 = if @a > 1 then\n"
     "  then: expr L1 '@b'1:16..';'1:22 = @b = 1 ;\n"
     "  else: expr L1 '@b'1:29..';'1:35 = @b = 2 ;\n"},
    // A missing then goes in front of what ends the condition.
    {"if @a > 1 print 'x'",
     "if L1 'if'1:1..';'*1:17 = if @a > 1 then* exec* print 'x' ;*\n"
     "  cond: expr L1 'if'1:1..'then'*1:9 = if @a > 1 then*\n"
     "  then: exec L1 'exec'*1:11..';'*1:17 prc=print = exec* print 'x' ;*\n"},
    {"if @a > 1 then else @b = 2",
     "if L1 'if'1:1..';'*1:26 = if @a > 1 then else @b = 2 ;*\n"
     "  cond: expr L1 'if'1:1..'then'1:11 = if @a > 1 then\n"
     "  else: expr L1 '@b'1:21..';'*1:26 = @b = 2 ;*\n"},
    {"if @a = 1 then begin @b = 1 end else begin @b = 2 end",
     "if L1 'if'1:1..';'*1:51 = if @a = 1 then begin @b = 1 end ;* else begin @b = 2 end ;*\n"
     "  cond: expr L1 'if'1:1..'then'1:11 = if @a = 1 then\n"
     "  then: block L1 -..';'*1:29\n"
     "    child: expr L1 '@b'1:22..'end'1:29 = @b = 1 end\n"
     "  else: block L1 -..';'*1:51\n"
     "    child: expr L1 '@b'1:44..'end'1:51 = @b = 2 end\n"},
    // An else belongs to the nearest if.
    {"if @a = 1 if @b = 1 set @c = 1 else set @c = 2",
     "if L1 'if'1:1..';'*1:46 = if @a = 1 then* if @b = 1 then* set @c =[:=] 1 ;* else set @c "
     "=[:=] 2 ;*\n"
     "  cond: expr L1 'if'1:1..'then'*1:9 = if @a = 1 then*\n"
     "  then: if L1 'if'1:11..';'*1:46 = if @b = 1 then* set @c =[:=] 1 ;* else set @c =[:=] 2 ;*\n"
     "    cond: expr L1 'if'1:11..'then'*1:19 = if @b = 1 then*\n"
     "    then: expr L1 '@c'1:25..';'*1:30 = @c =[:=] 1 ;*\n"
     "    else: expr L1 '@c'1:41..';'*1:46 = @c =[:=] 2 ;*\n"},
    {"while @i < 10 do\nbegin\n  set @i = @i + 1\n  if @i = 5 continue\n  break\nend",
     "while L1 'while'1:1..';'*6:1 = while @i < 10 do begin set @i =[:=] @i + 1 ;* if @i = 5 "
     "then* continue ;* break ;* end ;*\n"
     "  cond: expr L1 'while'1:1..'do'1:15 = while @i < 10 do\n"
     "  body: block L2 -..';'*6:1\n"
     "    child: expr L3 '@i'3:7..';'*3:17 = @i =[:=] @i + 1 ;*\n"
     "    child: if L4 'if'4:3..';'*4:13 = if @i = 5 then* continue ;*\n"
     "      cond: expr L4 'if'4:3..'then'*4:11 = if @i = 5 then*\n"
     "      then: continue L4 'continue'4:13..';'*4:13 = continue ;*\n"
     "    child: break L5 'break'5:3..';'*5:3 = break ;*\n"},
    // A missing do goes in front of the body.
    {"while @i < 3 begin set @i = @i + 1 end",
     "while L1 'while'1:1..';'*1:36 = while @i < 3 do* begin set @i =[:=] @i + 1 ;* end ;*\n"
     "  cond: expr L1 'while'1:1..'do'*1:12 = while @i < 3 do*\n"
     "  body: block L1 -..';'*1:36\n"
     "    child: expr L1 '@i'1:24..';'*1:34 = @i =[:=] @i + 1 ;*\n"},
};

// Both case forms become a case node. Its sel part holds the selector up to of, and its body is a
// chain of if nodes, one per when, with each later when in the else of the one before. A case
// without a selector gets an inserted of* as an empty selector. Inside an expression the case is
// replaced by the {case} placeholder and hung below it as a child.
const TreeCase kCaseCases[] = {
    {"set @r = case @x of when 1 then 'a' when 2 then 'b' else 'c' end",
     "expr L1 '@r'1:5..';'*1:62 = @r =[:=] {case} ;*\n"
     "  child: case L1 '@x'1:15..'end'1:62 = @x of when 1 then 'a' ;* when 2 then 'b' ;* else "
     "'c' end\n"
     "    sel: expr L1 '@x'1:15..'of'1:18 = @x of\n"
     "    body: if L1 'when'1:21..'end'1:62 = when 1 then 'a' ;* when 2 then 'b' ;* else 'c' end\n"
     "      cond: expr L1 'when'1:21..'then'1:28 = when 1 then\n"
     "      then: expr L1 'then'1:28..';'*1:33 = then 'a' ;*\n"
     "      else: if L1 'when'1:37..'end'1:62 = when 2 then 'b' ;* else 'c' end\n"
     "        cond: expr L1 'when'1:37..'then'1:44 = when 2 then\n"
     "        then: expr L1 'then'1:44..';'*1:49 = then 'b' ;*\n"
     "        else: expr L1 'else'1:53..'end'1:62 = else 'c' end\n"},
    {"set @r = case @x when 1 then 'a' end",
     "expr L1 '@r'1:5..';'*1:34 = @r =[:=] {case} ;*\n"
     "  child: case L1 '@x'1:15..'end'1:34 = @x of* when 1 then 'a' ;* end\n"
     "    sel: expr L1 '@x'1:15..'of'*1:15 = @x of*\n"
     "    body: if L1 'when'1:18..'end'1:34 = when 1 then 'a' ;* end\n"
     "      cond: expr L1 'when'1:18..'then'1:25 = when 1 then\n"
     "      then: expr L1 'then'1:25..';'*1:30 = then 'a' ;*\n"},
    {"set @r = case when @x > 1 then 'a' else 'b' end; select 1",
     "expr L1 '@r'1:5..';'1:48 = @r =[:=] {case} ;\n"
     "  child: case L1 'of'*1:10..'end'1:45 = of* when @x > 1 then 'a' ;* else 'b' end\n"
     "    sel: expr L1 'of'*1:10..'of'*1:10 = of*\n"
     "    body: if L1 'when'1:15..'end'1:45 = when @x > 1 then 'a' ;* else 'b' end\n"
     "      cond: expr L1 'when'1:15..'then'1:27 = when @x > 1 then\n"
     "      then: expr L1 'then'1:27..';'*1:32 = then 'a' ;*\n"
     "      else: expr L1 'else'1:36..'end'1:45 = else 'b' end\n"
     "select L1 'select'1:50..';'*1:57 sql = select 1 ;*\n"},
    // The case owns its end: the block goes on with the next statement.
    {"begin\n  set @r = case when @b = 1 then 2 when @b = 2 then 3 end\n  select 1\nend",
     "block L1 -..-\n"
     "  child: expr L2 '@r'2:7..';'*2:55 = @r =[:=] {case} ;*\n"
     "    child: case L2 'of'*2:12..'end'2:55 = of* when @b = 1 then 2 ;* when @b = 2 then 3 ;* "
     "end\n"
     "      sel: expr L2 'of'*2:12..'of'*2:12 = of*\n"
     "      body: if L2 'when'2:17..'end'2:55 = when @b = 1 then 2 ;* when @b = 2 then 3 ;* end\n"
     "        cond: expr L2 'when'2:17..'then'2:29 = when @b = 1 then\n"
     "        then: expr L2 'then'2:29..';'*2:34 = then 2 ;*\n"
     "        else: if L2 'when'2:36..'end'2:55 = when @b = 2 then 3 ;* end\n"
     "          cond: expr L2 'when'2:36..'then'2:48 = when @b = 2 then\n"
     "          then: expr L2 'then'2:48..';'*2:53 = then 3 ;*\n"
     "  child: select L3 'select'3:3..';'*3:10 sql = select 1 ;*\n"},
    {"set @a = case when @b = 1 then 2 end + 1",
     "expr L1 '@a'1:5..';'*1:40 = @a =[:=] {case} + 1 ;*\n"
     "  child: case L1 'of'*1:10..'end'1:34 = of* when @b = 1 then 2 ;* end\n"
     "    sel: expr L1 'of'*1:10..'of'*1:10 = of*\n"
     "    body: if L1 'when'1:15..'end'1:34 = when @b = 1 then 2 ;* end\n"
     "      cond: expr L1 'when'1:15..'then'1:27 = when @b = 1 then\n"
     "      then: expr L1 'then'1:27..';'*1:32 = then 2 ;*\n"},
    {"select case when a = 1 then 'x' else 'y' end from t where exists (select 1 from u)",
     "select L1 'select'1:1..';'*1:66 sql = select {case} from t where exists ({select}*) ;*\n"
     "  child: select L1 'select'1:67..';'*1:81 sql value = select 1 from u ;*\n"
     "  child: case L1 'of'*1:8..'end'1:42 = of* when a = 1 then 'x' ;* else 'y' end\n"
     "    sel: expr L1 'of'*1:8..'of'*1:8 = of*\n"
     "    body: if L1 'when'1:13..'end'1:42 = when a = 1 then 'x' ;* else 'y' end\n"
     "      cond: expr L1 'when'1:13..'then'1:24 = when a = 1 then\n"
     "      then: expr L1 'then'1:24..';'*1:29 = then 'x' ;*\n"
     "      else: expr L1 'else'1:33..'end'1:42 = else 'y' end\n"},
};

// A statement select ends with an inserted ";" after its last word. Value selects are children of
// the statement that holds them, listed last-written first: in the max/min case the min select,
// written second, is the first child. An exists becomes its own node, shown with L0. It spans
// exists to "(" and holds its select as a child.
const TreeCase kSelectCases[] = {
    {"select a, b from t where c = 1\nselect 2",
     "select L1 'select'1:1..';'*1:30 sql = select a , b from t where c = 1 ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 2 ;*\n"},
    // After union, union all and union distinct select is a plain word.
    {"select a from t union all select b from u",
     "select L1 'select'1:1..';'*1:41 sql = select a from t union all select b from u ;*\n"},
    {"select a from t union select b from u union distinct select c from v",
     "select L1 'select'1:1..';'*1:68 sql = select a from t union select b from u union "
     "distinct select c from v ;*\n"},
    // In parentheses a select is a value: a child node and a placeholder at the group's head.
    {"set @a = (select count(*) from t)",
     "expr L1 '@a'1:5..';'*1:10 = @a =[:=] ({select}*) ;*\n"
     "  child: select L1 'select'1:11..';'*1:32 sql value = select count(*) from t ;*\n"},
    {"set @a = (select max(a) from t) + (select min(b) from u)",
     "expr L1 '@a'1:5..';'*1:35 = @a =[:=] ({select}*) + ({select}*) ;*\n"
     "  child: select L1 'select'1:36..';'*1:55 sql value = select min(b) from u ;*\n"
     "  child: select L1 'select'1:11..';'*1:30 sql value = select max(a) from t ;*\n"},
    {"update t set a = (select 1) where b in (select b from u union all select c from v)",
     "command L1 'update'1:1..';'*1:40 cmd = update t set a = ({select}*) where b in "
     "({select}*) ;*\n"
     "  child: select L1 'select'1:41..';'*1:81 sql value = select b from u union all select c "
     "from v ;*\n"
     "  child: select L1 'select'1:19..';'*1:26 sql value = select 1 ;*\n"},
    {"if exists (select 1 from t) print 'y'",
     "if L1 'if'1:1..';'*1:35 = if {exists} then* exec* print 'y' ;*\n"
     "  cond: expr L1 'if'1:1..'then'*1:11 = if {exists} then*\n"
     "    child: exists L0 'exists'1:4..'('1:11\n"
     "      child: select L1 'select'1:12..';'*1:26 sql value = select 1 from t ;*\n"
     "  then: exec L1 'exec'*1:29..';'*1:35 prc=print = exec* print 'y' ;*\n"},
    {"if not exists(select 1 from t where a = @a) set @b = 1",
     "if L1 'if'1:1..';'*1:54 = if not {exists} then* set @b =[:=] 1 ;*\n"
     "  cond: expr L1 'if'1:1..'then'*1:14 = if not {exists} then*\n"
     "    child: exists L0 'exists'1:8..'('1:14\n"
     "      child: select L1 'select'1:15..';'*1:41 sql value = select 1 from t where a = @a ;*\n"
     "  then: expr L1 '@b'1:49..';'*1:54 = @b =[:=] 1 ;*\n"},
    // The exists on a later line leaves the statement its first line.
    {"set @a = 1 +\n  exists (select 1)",
     "expr L1 '@a'1:5..';'*2:10 = @a =[:=] 1 + {exists} ;*\n"
     "  child: exists L0 'exists'2:3..'('2:10\n"
     "    child: select L2 'select'2:11..';'*2:18 sql value = select 1 ;*\n"},
};

// declare starts its node at the cursor name and counts one variable. The exec dump names the
// procedure without its qualifiers, so exec dbo.p shows prc=p, and a bare print becomes exec*
// print. In set statements the dump shows = as =[:=], unlike a bare @b = 1 in the if cases. A lone
// exec p at the end of the text ends at p with no inserted ";".
const TreeCase kCursorExecAndSetCases[] = {
    {"declare c cursor for select a from t\nopen c\nfetch next from c into @a\nclose "
     "c\ndeallocate c",
     "declare L1 'c'1:9..';'*1:36 vars=1 = c cursor for select a from t ;*\n"
     "open L2 'open'2:1..';'*2:6 = open c ;*\n"
     "fetch L3 'fetch'3:1..';'*3:24 = fetch next from c into @a ;*\n"
     "close L4 'close'4:1..';'*4:7 = close c ;*\n"
     "deallocate L5 'deallocate'5:1..';'*5:12 = deallocate c ;*\n"},
    {"exec p", "exec L1 'exec'1:1..'p'1:6 prc=p = exec p\n"},
    {"exec p 1, @a out", "exec L1 'exec'1:1..';'*1:14 prc=p = exec p 1 , @a out ;*\n"},
    {"exec dbo.p @x = 1, @y = @z output;",
     "exec L1 'exec'1:1..';'1:34 prc=p = exec dbo.p @x = 1 , @y = @z output ;\n"},
    // Without arguments the name ends the call and the ";" is completed.
    {"begin\n  exec p\n  exec q 1\nend",
     "block L1 -..-\n"
     "  child: exec L2 'exec'2:3..';'*2:8 prc=p = exec p ;*\n"
     "  child: exec L3 'exec'3:3..';'*3:10 prc=q = exec q 1 ;*\n"},
    {"if @c exec p else exec q",
     "if L1 'if'1:1..';'*1:24 = if @c then* exec p ;* else exec q ;*\n"
     "  cond: expr L1 'if'1:1..'then'*1:4 = if @c then*\n"
     "  then: exec L1 'exec'1:7..';'*1:12 prc=p = exec p ;*\n"
     "  else: exec L1 'exec'1:19..';'*1:24 prc=q = exec q ;*\n"},
    // exec name(...) goes to the database; exec(...) is the built-in function.
    {"exec p(1)", "command L1 'exec'1:1..';'*1:6 cmd = exec p(1) ;*\n"},
    {"exec('select 1')", "expr L1 'exec'1:1..';'*1:1 = exec('select 1') ;*\n"},
    {"print 'x'", "exec L1 'exec'*1:1..';'*1:7 prc=print = exec* print 'x' ;*\n"},
    {"set @a = @b + 1", "expr L1 '@a'1:5..';'*1:15 = @a =[:=] @b + 1 ;*\n"},
    // Options are complete with their value.
    {"set nocount on\nselect 1",
     "option L1 'nocount'1:5..';'*1:13 = nocount on[:=] ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 1 ;*\n"},
    {"set nocount off; set datefirst 7",
     "option L1 'nocount'1:5..';'1:16 = nocount off[:=] ;\n"
     "option L1 'datefirst'1:22..';'*1:32 = datefirst 7[:=] ;*\n"},
    {"again:\n  set @i = @i + 1\n  if @i < 3 goto again",
     "label L1 'again'1:1..':'1:6 = again :\n"
     "expr L2 '@i'2:7..';'*2:17 = @i =[:=] @i + 1 ;*\n"
     "if L3 'if'3:3..';'*3:18 = if @i < 3 then* goto again ;*\n"
     "  cond: expr L3 'if'3:3..'then'*3:11 = if @i < 3 then*\n"
     "  then: goto L3 'goto'3:13..';'*3:18 = goto again ;*\n"},
};

// A procedure or function header becomes its own node with vars counting the parameters, and the
// body follows as a separate top-level statement. The node runs from the first parameter to as,
// from the name when there are no parameters, or to the return type for a function. A created
// temporary table loses its # and qualifier in the sent text but keeps the create#= flag and tmp;
// a dropped one keeps #work in the text.
const TreeCase kHeaderAndCommandCases[] = {
    {"create procedure p(@a int, @b varchar(10) out) as\nbegin\n  select @a\nend",
     "header L1 '@a'1:20..'as'1:48 vars=2\n"
     "block L2 -..-\n"
     "  child: select L3 'select'3:3..';'*3:10 sql = select @a ;*\n"},
    {"create function f(@x int) returns int as\nbegin\n  return @x + 1\nend",
     "header L1 '@x'1:19..'int'1:35 vars=1\n"
     "block L2 -..-\n"
     "  child: return L3 'return'3:3..';'*3:15 = return @x + 1 ;*\n"},
    {"alter procedure p as select 1",
     "header L1 'p'1:17..'as'1:19\n"
     "select L1 'select'1:22..';'*1:29 sql = select 1 ;*\n"},
    {"update t set a = 1 where b = 2",
     "command L1 'update'1:1..';'*1:30 cmd = update t set a = 1 where b = 2 ;*\n"},
    {"insert into t (a, b) values (1, 'x')",
     "command L1 'insert'1:1..';'*1:29 cmd = insert into t(a , b) values (1 , 'x') ;*\n"},
    // The scan stops before select: the insert goes on from there.
    {"insert into t select a from u",
     "command L1 'insert'1:1..';'*1:29 cmd = insert into t ;* select a from u ;*\n"},
    {"delete from t where a = 1",
     "command L1 'delete'1:1..';'*1:25 cmd = delete from t where a = 1 ;*\n"},
    {"drop table #work",
     "command L1 'drop'1:1..';'*1:12 cmd drop#=work tmp = drop table #work ;*\n"},
    {"drop table work", "command L1 'drop'1:1..';'*1:12 cmd = drop table work ;*\n"},
    // Table statements go to the database; their lists are not statements.
    {"create table t (a int, b varchar(10))",
     "command L1 'create'1:1..';'*1:14 cmd = create table t(a int , b varchar(10)) ;*\n"},
    {"create table #work (a int, b int, primary key (a), foreign key (b) references u (b) on "
     "delete cascade)\nselect 1",
     "command L1 'create'1:1..';'*1:14 cmd create#=work tmp = create table work(a int , b int , "
     "primary key(a) , foreign key(b) references u(b) on delete cascade) ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 1 ;*\n"},
    {"create table dbo.#w (a int);",
     "command L1 'create'1:1..';'1:28 cmd create#=w tmp = create table w(a int) ;\n"},
    {"create table t (a int)\ndrop table u",
     "command L1 'create'1:1..';'*1:14 cmd = create table t(a int) ;*\n"
     "command L2 'drop'2:1..';'*2:12 cmd = drop table u ;*\n"},
    {"alter table t add c int\nupdate t set c = 1",
     "command L1 'alter'1:1..';'*1:21 cmd = alter table t add c int ;*\n"
     "command L2 'update'2:1..';'*2:18 cmd = update t set c = 1 ;*\n"},
    {"alter table t add constraint fk foreign key (a) references u (b) on delete cascade on "
     "update set null",
     "command L1 'alter'1:1..';'*1:98 cmd = alter table t add constraint fk foreign key(a) "
     "references u(b) on delete cascade on update set null ;*\n"},
    {"alter table t drop c, add d int, alter e type int",
     "command L1 'alter'1:1..';'*1:47 cmd = alter table t drop c , add d int , alter e type int "
     ";*\n"},
    {"alter table t drop constraint pk\nalter table u add x int",
     "command L1 'alter'1:1..';'*1:31 cmd = alter table t drop constraint pk ;*\n"
     "command L2 'alter'2:1..';'*2:21 cmd = alter table u add x int ;*\n"},
    {"create view v as select a from t union all select b from u",
     "command L1 'create'1:1..';'*1:58 cmd = create view v as select a from t union all select "
     "b from u ;*\n"},
    {"create view v (x, y) as select a, (select 1) from t\nselect 2\n",
     "command L1 'create'1:1..';'*1:51 cmd = create view v(x , y) as select a , ({select}*) "
     "from t ;*\n"
     "  child: select L1 'select'1:36..';'*1:43 sql value = select 1 ;*\n"
     "select L2 'select'2:1..';'*2:8 sql = select 2 ;*\n"},
    {"create index i on t (a)",
     "command L1 'create'1:1..';'*1:19 cmd = create index i on t(a) ;*\n"},
};

// Parses each case on its own and checks that no error was reported and that the dump matches
// exactly. EXPECT keeps later cases running after a mismatch, and SCOPED_TRACE puts the failing
// source text in the message.
void expectTrees(const TreeCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].source);
        ParsedProgram parsed(cases[i].source);
        // An empty error string means the parse succeeded; the tree is compared even when it is
        // not empty, so both mismatches get reported.
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.tree(), cases[i].tree);
    }
}

// Each table of cases has its own test, so a failure names the form it belongs to.
TEST(ParseIfAndWhile, BuildConditionsAndBranches) {
    expectTrees(kIfAndWhileCases, std::size(kIfAndWhileCases));
}

TEST(ParseCaseOf, BuildsSelectorAndWhenChain) { expectTrees(kCaseCases, std::size(kCaseCases)); }

TEST(ParseSelect, BuildsStatementsAndValues) { expectTrees(kSelectCases, std::size(kSelectCases)); }

TEST(ParseStatementForms, BuildCursorExecSetAndLabelStatements) {
    expectTrees(kCursorExecAndSetCases, std::size(kCursorExecAndSetCases));
}

TEST(ParseCreateAlter, BuildsHeadersAndCommands) {
    expectTrees(kHeaderAndCommandCases, std::size(kHeaderAndCommandCases));
}

// When the text ends, the inserted then, do or of follows the last token, so the condition
// keeps all of its tokens.
TEST(ParseIfAndWhile, AMissingWordAtTheEndGoesAfterTheLastToken) {
    // This text fails with an error yet still leaves a program tree, so the first node's branch
    // condition can be read after the error.
    ParsedProgram ifAtEnd("if @a > 1");
    // The place names column 1, where the if starts, though the inserted then sits after the 1 at
    // column 9.
    EXPECT_EQ(ifAtEnd.error, "p_test \r\nthen语法错误,第1行1栏");
    const Tnode_rec* condition = ifAtEnd.program->first_node->branch->condition;
    EXPECT_EQ(tree_dump::DumpRange(condition), "if @a > 1 then*");
    // tokenText gives the word, a * for an inserted token, and line:column; the inserted then
    // takes the place of the last real token, the 1 at column 9.
    EXPECT_EQ(tree_dump::tokenText(condition->last_token), "'then'*1:9");

    ParsedProgram whileAtEnd("while @i < 3");
    // A while keeps its condition in loop->condition, not in branch.
    EXPECT_EQ(tree_dump::DumpRange(whileAtEnd.program->first_node->loop->condition),
              "while @i < 3 do*");

    ParsedProgram caseAtEnd("set @r = case @x");
    // The case is not the statement itself; it hangs as the first child of the set expression.
    const Tnode_rec* caseNode = caseAtEnd.program->first_node->first_child;
    // Stops the test before the dereference below if the case node is missing.
    ASSERT_NE(caseNode, nullptr);
    // The case keeps its selector in loop->condition, like a while, and the inserted of closes it.
    EXPECT_EQ(tree_dump::DumpRange(caseNode->loop->condition), "case @x of*");
}

// Each kind of statement object built while parsing must point at the connection handed to
// ParsedProgram, including the object of a select nested as a value.
TEST(ParseStatementForms, StatementObjectsUseTheProgramsConnection) {
    fb::Connection connection("sales");  // never connected: parsing touches no database
    ParsedProgram parsed(
        "select 1\nupdate t set a = 1\nexec p 1\nset @a = (select 2)\ncreate view v as select 3",
        {}, &connection);
    ASSERT_EQ(parsed.error, "");
    // The nodes are walked in program order through next: select, update, exec, then the set
    // statement, whose first child is its value select, then the view.
    const Tnode_rec* select = parsed.program->first_node;
    const Tnode_rec* update = select->next;
    const Tnode_rec* exec = update->next;
    const Tnode_rec* valueSelect = exec->next->first_child;
    const Tnode_rec* view = exec->next->next;
    EXPECT_EQ(select->select_object->sql_dataset->connection(), &connection);
    EXPECT_EQ(update->command_object->command->connection(), &connection);
    // A call object holds the connection as a plain field, while select and command objects reach
    // it through their dataset or command.
    EXPECT_EQ(exec->call_object->connection, &connection);
    EXPECT_EQ(valueSelect->select_object->sql_dataset->connection(), &connection);
    // The view's inner select has no parentheses, so it stays part of the command text and gets no
    // select object of its own; only the two selects count below.
    EXPECT_EQ(view->command_object->command->connection(), &connection);
    // Every select object is known to the program, value selects too.
    EXPECT_EQ(parsed.program->nodes_with_datasets.size(), 2u);
}

// One failing program and the full error text it must produce, compared as a whole, including the
// \r\n between the program name and the message.
struct ErrorCase {
    const char* source;
    const char* error;
};

// Most messages name only the program; those of views name the statement's place too.
const ErrorCase kFormErrors[] = {
    {"if ;", "p_test \r\nif主句缺少对应的then语句,第1行1栏"},
    {"if @a > 1", "p_test \r\nthen语法错误,第1行1栏"},
    {"if @a > 1 then", "p_test \r\nthen语法错误,第1行1栏"},
    {"if @a > 1 then ;", "p_test \r\nthen法错误,第1行1栏"},
    {"if @a > 1 then @b = 1 else", "p_test \r\nelse语法错误,第1行23栏"},
    {"if @a > 1 then @b = 1 else ;", "p_test \r\nelse语法错误,第1行28栏"},
    {"while ;", "p_test \r\nwhile主句缺少对应的do语句,第1行1栏"},
    {"while @i < 3", "p_test \r\nwhile语法错误,第1行12栏"},
    {"while @i < 3 do", "p_test \r\nwhile语法错误,第1行14栏"},
    {"while @i < 3 do ;", "p_test \r\nwhile语法错误,第1行14栏"},
    {"set @r = case", "p_test \r\ncase主句缺少对应的when语句,第1行10栏"},
    {"set @r = case ;", "p_test \r\ncase主句缺少对应的when语句,第1行10栏"},
    {"set @r = case @x", "p_test \r\ncase语法错误,第1行15栏"},
    {"set @r = case @x of @y", "p_test \r\ncase语法错误,第1行18栏"},
    {"set @r = case @x of when", "p_test \r\nwhen语法错误,第1行21栏"},
    {"set @r = case when", "p_test \r\nwhen语法错误,第1行15栏"},
    {"set @r = case when ;", "p_test \r\nwhen主句缺少对应的then语句,第1行15栏"},
    {"set @r = case when @a then", "p_test \r\ncase语法错误,第1行15栏"},
    {"set @r = case when @a 1 end", "p_test \r\ncase语法错误,第1行15栏"},
    {"set @r = case when @a then ;", "p_test \r\ncase法错误,第1行15栏"},
    {"set @r = case when @a then 1 when", "p_test \r\ncase语法错误,第1行30栏"},
    {"set @r = case when @a then 1 else 2", "p_test \r\ncase 之 else语法错误,第1行30栏"},
    {"set @r = case when @a then 1 else", "p_test \r\ncase 之 else语法错误,第1行30栏"},
    {"select", "p_test \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"select;", "p_test \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"set @a = (select)", "p_test \r\nselect语句缺少对应的结束语句,第1行11栏"},
    {"open", "p_test \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"fetch", "p_test \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"close", "p_test \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"deallocate", "p_test \r\nselect语句缺少对应的结束语句,第1行1栏"},
    {"update t where a = 1", "p_test \r\nupdate语句缺少set,第1行1栏"},
    {"update", "p_test \r\nupdate语句缺少set,第1行1栏"},
    {"update t set", "p_test \r\nupdate语句缺少对应的结束语句,第1行1栏"},
    {"insert into t", "p_test \r\ninsert语句缺少对应的结束语句,第1行1栏"},
    {"insert into t values", "p_test \r\ninsert语句缺少对应的结束语句,第1行1栏"},
    {"insert into t select", "p_test \r\ninsert语句缺少对应的结束语句,第1行1栏"},
    {"delete", "p_test \r\ndelete语句缺少对应的结束语句,第1行1栏"},
    {"drop", "p_test \r\ndrop语句缺少对应的结束语句,第1行1栏"},
    {"exec", "p_test \r\nexec语句缺少对应的结束语句,第1行1栏"},
    {"exec p(1) exec", "p_test \r\nexec语句缺少对应的结束语句,第1行11栏"},
    {"create", "p_test \r\ncreate语句缺少对应的结束语句,第1行1栏"},
    {"alter", "p_test \r\nalter语句缺少对应的结束语句,第1行1栏"},
    {"set", "p_test \r\n赋值语法错误,第1行1栏"},
    {"set @a", "p_test \r\n赋值语法错误,第1行1栏"},
    {"set @a =", "p_test \r\n赋值语法错误,第1行1栏"},
    {"set nocount", "p_test \r\n赋值语法错误,第1行1栏"},
    {"set @a := 1", "p_test \r\n赋值语法错误,第1行8栏"},
    {"set @a + 1", "p_test \r\n赋值语法错误,第1行8栏"},
    {"set 5 = 1", "p_test \r\n不能对非变量赋值操作,第1行5栏"},
    {"if exists", "p_test \r\nexists语句错误,第1行4栏"},
    {"if exists 1", "p_test \r\nexists语句错误,第1行11栏"},
    {"if exists (1)", "p_test \r\nexists语句错误,第1行11栏"},
    {"if exists (select)", "p_test \r\nselect语句缺少对应的结束语句,第1行11栏"},
    {"create table", "p_test \r\ntable定义错误! 在 第1行8栏"},
    {"create view", "p_test 第1行1栏\r\n视图语法错误,第1行8栏"},
    {"create view v as", "p_test 第1行1栏\r\n视图语法错误,第1行15栏"},
    {"create view v select a from t", "p_test 第1行1栏\r\n视图语法错误,第1行22栏"},
    {"create view v as select", "p_test 第1行1栏\r\nselect语句缺少对应的结束语句,第1行18栏"},
};

// Only the error text is compared. The place moves with the parse: in if ... else it is the else
// at column 23 when the text ends there, but the ";" at column 28 when one follows. A short while
// points at its last token, the 3 at column 12 or the do at column 14. A := in set points at
// column 8, where its ":" begins.
TEST(ParseStatementForms, FailWithTheTextAndPlace) {
    // The case errors trace the same rule. case alone points at case (column 10), case @x at the
    // selector (15), case @x of @y at of (18), and a second when or an else at column 30.
    for (const ErrorCase& c : kFormErrors) {
        SCOPED_TRACE(c.source);
        ParsedProgram parsed(c.source);
        EXPECT_EQ(parsed.error, c.error);
    }
}

}  // namespace
