#!/usr/bin/env bash
# How deep calls nest inside blocks and expressions, each shape through run_program on a fresh
# embedded database:
#   I1  f(1499) whose call sits inside N nested "if @n > 0 begin" blocks
#   I2  f calling itself without end inside N nested ifs (its result: the nesting error)
#   W1  exec p 1500 recursing inside N nested while loops
#   W2  exec recursing without end inside N nested while loops
#   B1  exec p 1500 recursing inside N nested begin..end blocks
#   B2  exec recursing without end inside N nested begin..end blocks
#   P1  f(1499) whose call sits inside N parentheses
#   S1  f(1499) whose call is the innermost of N nested sums "1 + (...)"
#   M1  a(1499) and b calling each other, each call inside N nested ifs
# For each prints the deepest N (up to MAX, 1000) that still gives the result, what the next N
# gives (the parser's nesting limit, normally), and the wall time and peak resident size of the
# deepest run.   BUILD=build-x bench/deep_nesting_bench.sh   (default build/)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
MAX=${MAX:-1000}

# Writes the stored programs' SQL to $WORK/store.sql and the program to $WORK/p.prog.
write_shape() {  # shape, N
    python3 - "$1" "$2" "$WORK" <<'PY'
import sys
shape, n, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def nested(opening, inner, closing, count):
    for _ in range(count):
        inner = opening + "\n" + inner + "\n" + closing
    return inner

def function(name, body):
    return "create function %s(@n int) returns int as\nbegin\n%s\nreturn 0\nend" % (name, body)

def procedure(name, body):
    return "create procedure %s(@n int) as\nbegin\n%s\nend" % (name, body)

ifs = lambda inner: nested("if @n > 0 begin", inner, "end", n)
whiles = lambda inner, closing: nested("while @n > 0 begin", inner, closing, n)
blocks = lambda inner: nested("begin", inner, "end", n)
bottom = "set @n = @n - 1\nif @n > 0 exec p @n\nelse print 'bottom'"
endless = "set @n = @n + 1\nexec p @n"
at_limit = "declare @r int\nset @r = %s(1499)\nprint @r"
shapes = {
    "I1": ({"f": function("f", ifs("return f(@n - 1) + 1"))}, at_limit % "f"),
    "I2": ({"f": function("f", ifs("return f(@n + 1)"))}, "declare @r int\nset @r = f(1)"),
    "W1": ({"p": procedure("p", whiles(bottom, "break\nend"))}, "exec p 1500"),
    "W2": ({"p": procedure("p", whiles(endless, "end"))}, "exec p 1"),
    "B1": ({"p": procedure("p", blocks(bottom))}, "exec p 1500"),
    "B2": ({"p": procedure("p", blocks(endless))}, "exec p 1"),
    "P1": ({"f": function("f", "if @n > 0 return " + "(" * n + "f(@n - 1)" + ")" * n + " + 1")},
           at_limit % "f"),
    "S1": ({"f": function("f", "if @n > 0 return " + nested("1 + (", "f(@n - 1)", ")", n) +
                          " - %d" % (n - 1))}, at_limit % "f"),
    "M1": ({"a": function("a", ifs("return b(@n - 1) + 1")),
            "b": function("b", ifs("return a(@n - 1) + 1"))}, at_limit % "a"),
}
stored, program = shapes[shape]
with open(work + "/store.sql", "w") as sql:
    sql.write("delete from p_object;\n")
    for name, text in stored.items():
        sql.write("insert into p_object values ('%s', '%s', '1');\n" % (name, text.replace("'", "''")))
    sql.write("commit;\n")
with open(work + "/p.prog", "w") as out:
    out.write(program)
PY
    isql-fb -q "$DB" -i "$WORK/store.sql" >/dev/null
}

# What the shape at nesting N gives: its stdout and stderr on one line, or the signal.
outcome() {  # shape, N
    write_shape "$1" "$2"
    local status=0
    /usr/bin/time -f "%e s %M KB" -o "$WORK/time" "$BUILD/bench/run_program" "$DB" "$WORK/p.prog" \
        >"$WORK/out" 2>"$WORK/err" || status=$?
    if [ "$status" -gt 128 ]; then echo "killed by signal $((status - 128))"; return; fi
    cat "$WORK/out" "$WORK/err" | tr -d '\r' | tr '\n' ' '
}

deepest() {  # name, the text the result contains
    local low=1 high=$MAX mid
    if ! outcome "$1" $low | grep -qF -- "$2"; then
        echo "$1  fails at 1: $(outcome "$1" 1)"
        return
    fi
    while [ $((high - low)) -gt 1 ]; do
        mid=$(((low + high) / 2))
        if outcome "$1" $mid | grep -qF -- "$2"; then low=$mid; else high=$mid; fi
    done
    if outcome "$1" $high | grep -qF -- "$2"; then low=$high; fi
    outcome "$1" $low >/dev/null
    local took
    took=$(sed 's/^Command exited with non-zero status [0-9]*//' "$WORK/time" | tr -d '\n')
    echo "$1  deepest $low  ($took)  next: $(outcome "$1" $((low + 1)))"
}

DB="$WORK/deep.fdb"
echo "create database '$DB' default character set utf8;" | isql-fb -q >/dev/null
isql-fb -q "$DB" >/dev/null <<'SQL'
create table p_object (obj_name varchar(100) not null primary key, data blob sub_type text,
                       flag varchar(20));
commit;
SQL

deepest I1 "1499"
deepest I2 "函数调用嵌套层次过深!"
deepest W1 "bottom"
deepest W2 "函数调用嵌套层次过深!"
deepest B1 "bottom"
deepest B2 "函数调用嵌套层次过深!"
deepest P1 "1499"
deepest S1 "1499"
deepest M1 "1499"
