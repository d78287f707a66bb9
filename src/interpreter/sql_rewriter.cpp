// Rewriting SQL statements of programs into Firebird SQL, token by token, with the program's
// variables as named parameters and database-qualified tables resolved to their connections.
#include "interpreter/sql_rewriter.h"

#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/param_procs.h"
#include "interpreter/connection_list.h"
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/parser.h"
#include "interpreter/qualified_name.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statement_objects.h"
#include "interpreter/token_list.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"
#include "interpreter/vocabulary.h"
#include "platform/fb/connection.h"
#include "platform/fb/identifier.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"

namespace {

// ---- tokens ----

bool isLiteral(const Tstatement_rec* t) { return t && t->token_kind == TokenKind::Literal; }

// True for a literal whose type code is Char or Varchar. A text literal decides whether "+"
// becomes "||", and writeToken quotes it.
bool isTextLiteral(const Tstatement_rec* t) {
    return isLiteral(t) && (t->type_code == TypeCode::Char || t->type_code == TypeCode::Varchar);
}

// Literals never match, so a string 'top' or 'from' is not taken for the word.
bool isWord(const Tstatement_rec* t, std::string_view text) {
    return t && !isLiteral(t) && t->text == text;
}

// Only a Keyword-kind token opens a select group; an identifier or literal spelled "select" does
// not.
bool isSelectKeyword(const Tstatement_rec* t) {
    return t && t->token_kind == TokenKind::Keyword && t->text == "select";
}

bool isCall(const Tstatement_rec* t) { return t && t->token_kind == TokenKind::Call; }

// Follows next to the end of the sibling chain, which for a call's child chain is its last
// argument. Null stays null.
Tstatement_rec* lastInGroup(Tstatement_rec* t) {
    while (t && t->next) t = t->next;
    return t;
}

// Each single quote is doubled: it's becomes 'it''s'.
std::string quotedText(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Variables are searched before parameters; findParameterFirst searches the other way. When a name
// is in both lists, the two return different records.
Tvar_rec* findVariableFirst(Tuser_fun* program, const std::string& name) {
    if (Tvar_rec* v = FindVariable(program, name, program->variables, false, nullptr)) return v;
    return FindVariable(program, name, program->parameters, false, nullptr);
}

Tvar_rec* findParameterFirst(Tuser_fun* program, const std::string& name) {
    if (Tvar_rec* v = FindVariable(program, name, program->parameters, false, nullptr)) return v;
    return FindVariable(program, name, program->variables, false, nullptr);
}

// "ado" as a qualifier (ado.t.col, db.ado.t) goes; a name that merely ends in it stays.
std::string withoutAdoQualifier(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    // Example: "db.ado.t" keeps "db.", drops "ado" and returns "db.t". The last part is never
    // compared, so "t.ado" stays as written.
    for (;;) {
        const std::size_t point = text.find('.', start);
        if (point == std::string::npos) return out + text.substr(start);
        const std::string part = text.substr(start, point - start);
        if (rtl::lowerAscii(part) != "ado") out += part + ".";
        start = point + 1;
    }
}

std::string withoutBrackets(std::string text) {
    std::erase_if(text, [](char c) { return c == '[' || c == ']'; });
    return text;
}

// The statement's tokens end before its ";"; a range that ends otherwise keeps its last token.
const Tstatement_rec* rangeStop(const Tnode_rec* node) {
    // Null means no stop token, and TranslateSql then runs to the end of the chain.
    const Tstatement_rec* last = node->last_token;
    if (!last) return nullptr;
    return last->token_kind == TokenKind::Semicolon ? last : last->next;
}

// ---- the rewriting of one statement ----

// The state of one statement's rewriting, shared by the nested groups.
class SqlTranslation {
public:
    SqlTranslation(Tuser_fun* program, Tnode_rec* node) : m_program(program), m_node(node) {}

    // Appends the rewritten tokens from first up to, not including, stop, then closing.
    void TranslateSql(Tstatement_rec* first, const Tstatement_rec* stop,
                      const std::string& closing);

    const std::string& sql() const { return m_sql; }
    std::size_t connectionCount() const { return m_connections.size(); }

private:
    // Each TranslateSql call has its own Group, so a subquery's from or top never counts for the
    // statement around it.
    struct Group {
        bool select = false;
        bool from = false;
        std::string rows;  // " rows n " for a select top n
    };

    void rewriteTop(Tstatement_rec* select, Group& group);
    void rewritePlus(Tstatement_rec* plus, const Tstatement_rec* previous);
    bool isTextOperand(const Tstatement_rec* t) const;
    void rewriteName(Tstatement_rec* t, const Tstatement_rec* previous);
    void rewriteCall(Tstatement_rec* call);
    void rewriteIsnullDefault(Tstatement_rec* call);
    void rewriteGetdate(Tstatement_rec* t);
    static bool isTableName(const Tstatement_rec* t, const Tstatement_rec* previous);
    void resolveTable(Tstatement_rec* table, const Tstatement_rec* previous);
    void useNamedDatabase(const std::string& database, const Tstatement_rec* previous);
    void useOwnDatabase(const Tstatement_rec* previous);
    void addConnection(const std::string& name, fb::Connection* connection);
    void writeToken(const Tstatement_rec* t, const Group& group);
    void writeParameter(const Tstatement_rec* t, const Tvar_rec* variable, const Group& group);
    void writeName(const std::string& text);
    void writeChildGroup(Tstatement_rec* t);
    void markTemporary();

    Tuser_fun* m_program;
    Tnode_rec* m_node;
    std::string m_sql;
    std::vector<std::pair<std::string, fb::Connection*>> m_connections;
    // Empty-text defaults of isnull rewritten into casts: they count as text operands.
    std::unordered_set<const Tstatement_rec*> m_textDefaults;
};

void SqlTranslation::TranslateSql(Tstatement_rec* first, const Tstatement_rec* stop,
                                  const std::string& closing) {
    Group group;
    const Tstatement_rec* previous = nullptr;
    for (Tstatement_rec* t = first; t && t != stop; previous = t, t = t->next) {
        // rewriteTop checks the next two tokens while they still hold their original text.
        if (isSelectKeyword(t)) {
            group.select = true;
            rewriteTop(t, group);
        }
        if (group.select && (t->token_kind == TokenKind::Identifier || isCall(t)) &&
            t->text == "from")
            group.from = true;
        // Example: cast(x as datetime) is written as cast(x as timestamp). The check is on the
        // "as" token before the type word.
        if (t->token_kind == TokenKind::TypeWord &&
            (t->text == "datetime" || t->text == "smalldatetime") && previous &&
            previous->token_kind == TokenKind::Comma && previous->text == "as")
            t->text = "timestamp";
        // Runs while the next token still has its original name. That is why isTextOperand accepts
        // "isnull" as well as "coalesce". Example: 'a' + @v becomes 'a' || :@v.
        if (t->token_kind == OperatorCode::Plus && t->text == "+") rewritePlus(t, previous);
        // Names are rewritten before writeToken, which writes the rewritten text.
        if (!isLiteral(t)) rewriteName(t, previous);
        writeToken(t, group);
        // Written after the token, so a call's arguments follow its name.
        writeChildGroup(t);
    }
    // Example: "select 1" becomes " select 1 from rdb$database ".
    if (group.select && !group.from) m_sql += " from rdb$database ";
    // The limit goes after the whole group. In a subquery it comes before the closing ")".
    m_sql += group.rows;
    m_sql += closing;
}

// select top n: Firebird puts the limit at the end as "rows n".
void SqlTranslation::rewriteTop(Tstatement_rec* select, Group& group) {
    // Example: "select top 5 * from t" becomes "select * from t rows 5". The emptied tokens still
    // take their leading blank. A count that is not an integer literal, such as top (@n), is left
    // in place.
    Tstatement_rec* top = select->next;
    if (!isWord(top, "top")) return;
    Tstatement_rec* count = top->next;
    if (!isLiteral(count) || count->type_code != TypeCode::Integer) return;
    group.rows = " rows " + count->text + " ";
    top->text.clear();
    count->text.clear();
}

void SqlTranslation::rewritePlus(Tstatement_rec* plus, const Tstatement_rec* previous) {
    if (isTextOperand(previous) || isTextOperand(plus->next)) plus->text = "||";
}

// An operand counts as text when it is a text literal, or an isnull/coalesce call whose last
// argument is a text literal or an empty-text default already turned into a cast.
bool SqlTranslation::isTextOperand(const Tstatement_rec* t) const {
    if (!t) return false;
    if (isTextLiteral(t)) return true;
    if (!isCall(t) || (t->text != "isnull" && t->text != "coalesce")) return false;
    const Tstatement_rec* last = lastInGroup(t->child);
    return isTextLiteral(last) || m_textDefaults.contains(last);
}

// Order: call renames first, then getdate, then table resolution on the qualified text. Brackets
// and "ado" qualifiers are stripped from every non-literal last.
void SqlTranslation::rewriteName(Tstatement_rec* t, const Tstatement_rec* previous) {
    if (isCall(t)) rewriteCall(t);
    if (t->text == "getdate") rewriteGetdate(t);
    if (isTableName(t, previous)) resolveTable(t, previous);
    t->text = withoutAdoQualifier(withoutBrackets(t->text));
}

void SqlTranslation::rewriteCall(Tstatement_rec* call) {
    // Example: dbo.isnull is renamed like isnull.
    if (call->text.starts_with("dbo.")) call->text.erase(0, 4);
    if (call->text == "isnull") {
        call->text = "coalesce";
        rewriteIsnullDefault(call);
    } else if (call->text == "rtrim" || call->text == "ltrim") {
        call->text = "trim";
    } else if (call->text == "charindex") {
        call->text = "position";
    }
}

// isnull(@v, '') and isnull(@v, 0): the default takes the variable's type, so that Firebird
// can type the coalesce.
void SqlTranslation::rewriteIsnullDefault(Tstatement_rec* call) {
    // The first argument is looked up as a variable by its text. A literal last argument takes
    // that variable's type. Example: a varchar(20) @name gives coalesce(@name, cast('' as
    // varchar(20))), and a length below 1 gives 50. A 0 with scale 2 becomes 0.00, and a scale
    // below 1 gives 0.000000.
    Tstatement_rec* argument = call->child;
    Tstatement_rec* last = lastInGroup(argument);
    if (!argument || !isLiteral(last)) return;
    const Tvar_rec* variable = findVariableFirst(m_program, argument->text);
    if (!variable) return;
    if (isTextLiteral(last) && last->text.empty()) {
        const std::string length = variable->length < 1 ? "50" : std::to_string(variable->length);
        last->text = "cast('' as varchar(" + length + "))";
        // As a Call its text is written unquoted, and because it contains "(" writeChildGroup adds
        // no "()".
        last->token_kind = TokenKind::Call;
        m_textDefaults.insert(last);
    } else if (last->text == "0") {
        last->text = "0." + std::string(variable->scale < 1 ? 6 : variable->scale, '0');
    }
}

// The program's start time is bound as the parameter ":@@getdate".
void SqlTranslation::rewriteGetdate(Tstatement_rec* t) {
    // The parenthesis tokens are emptied, so only the parameter name carries text.
    t->text = ":@@getdate";
    Tstatement_rec* open = t->child;
    if (!open || open->text != "(") return;
    open->text.clear();
    if (open->next && open->next->text == ")") open->next->text.clear();
}

// The word after from, into, update or delete is taken for a table. In "delete from t" the word
// "from" itself is skipped and t is caught after from. A literal before it never makes one.
bool SqlTranslation::isTableName(const Tstatement_rec* t, const Tstatement_rec* previous) {
    if (!previous || isLiteral(previous)) return false;
    const std::string& word = previous->text;
    return word == "from" || word == "into" || word == "update" ||
           (word == "delete" && t->text != "from");
}

// Only database.owner.table names a database; the token keeps the table's name.
void SqlTranslation::resolveTable(Tstatement_rec* table, const Tstatement_rec* previous) {
    // Example: "db.dbo.t" leaves the token as "t" and resolves database "db". A name without a
    // database uses the program's own connection.
    const QualifiedName name = SplitQualifiedName(table->text);
    table->text = name.object;
    if (name.database.empty())
        useOwnDatabase(previous);
    else
        useNamedDatabase(name.database, previous);
}

// Relies on the prior link: the "into" must follow an "insert" word.
bool isInsertTarget(const Tstatement_rec* previous) {
    return previous->text == "into" && isWord(previous->prior, "insert");
}

// The database name is recorded even when ConnectionList finds no connection. The queries get that
// lookup result, but only a found connection is counted.
void SqlTranslation::useNamedDatabase(const std::string& database, const Tstatement_rec* previous) {
    fb::Connection* connection = ConnectionList.find(database);
    if (connection) addConnection(rtl::lowerAscii(database), connection);
    if (Tsql_rec* select = m_node->select_object) {
        select->database_name = database;
        if (select->sql_dataset) select->sql_dataset->setConnection(connection);
    }
    Tcmd_rec* command = m_node->command_object;
    if (!command) return;
    if (command->command) command->command->setConnection(connection);
    command->database_name = database;
    if (isInsertTarget(previous)) {
        command->target_database_name = database;
        command->target_connection = connection;
    } else if (previous->text == "from") {
        command->source_database_name = database;
        command->source_connection = connection;
    }
}

void SqlTranslation::useOwnDatabase(const Tstatement_rec* previous) {
    // The name is lower-cased, like named databases, so the own database named both ways is
    // counted once by addConnection.
    fb::Connection* own = GetConnection(m_program);
    const std::string name = own ? rtl::lowerAscii(own->name()) : std::string();
    if (own) addConnection(name, own);
    Tcmd_rec* command = m_node->command_object;
    if (!command) return;
    if (isInsertTarget(previous)) {
        command->target_database_name = name;
        command->target_connection = own;
    } else if (previous->text == "from") {
        command->source_database_name = name;
        command->source_connection = own;
    }
}

// Deduplicates by name: the first connection seen under a name is kept.
void SqlTranslation::addConnection(const std::string& name, fb::Connection* connection) {
    for (const auto& entry : m_connections)
        if (entry.first == name) return;
    m_connections.emplace_back(name, connection);
}

// A synthetic token writes no text. Every other token starts with a blank so neighbours never
// fuse. An identifier naming a parameter or variable (parameters first) becomes a named parameter.
void SqlTranslation::writeToken(const Tstatement_rec* t, const Group& group) {
    if (t->synthetic) return;
    m_sql += ' ';
    if (t->token_kind == TokenKind::Identifier) {
        if (const Tvar_rec* variable = findParameterFirst(m_program, t->text)) {
            writeParameter(t, variable, group);
            return;
        }
    }
    if (isTextLiteral(t))
        m_sql += quotedText(t->text);
    else if (isLiteral(t))
        m_sql += t->text;
    else
        writeName(t->text);
}

// In a select list Firebird cannot type a bare parameter, so it gets the variable's cast.
void SqlTranslation::writeParameter(const Tstatement_rec* t, const Tvar_rec* variable,
                                    const Group& group) {
    // Example: @v becomes ":@v". Before the from of a select node it is replaced by the cast text
    // ParamCastText builds from the variable.
    std::string parameter = t->text.starts_with(':') ? t->text : ":" + t->text;
    if (m_node->kind == NodeKind::Select && !group.from) {
        try {
            ParamCastText(parameter, variable, parameter);
        } catch (const InterpreterError& e) {
            RaiseProgramError(m_program, m_node,
                              e.what());  // a cursor or array has no cast: say where
        }
    }
    m_sql += parameter;
}

// A "#" in a name marks a temporary table: a shared table told apart by @@spid. Literals never
// reach here, so a "#" inside a string stays as written.
void SqlTranslation::writeName(const std::string& text) {
    // Example: "#work" is written as " work", and the statement is marked temporary. A "#" right
    // after ":" is kept, as in a parameter name.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || text[i - 1] != ':')) {
            m_sql += ' ';
            markTemporary();
        } else {
            m_sql += text[i];
        }
    }
}

void SqlTranslation::writeChildGroup(Tstatement_rec* t) {
    // A child chain is rewritten recursively in a new Group and closed with ")". Only a non-Group
    // token gets the opening "(" here.
    const bool group = t->token_kind == TokenKind::Group;
    if (t->child) {
        if (!group) m_sql += "(";
        TranslateSql(t->child, nullptr, ")");
        return;
    }
    // The lexer drops empty parentheses: give them back, so that foo() stays a call. Texts
    // rewritten into a parameter or a complete cast carry their own.
    if (group && !t->synthetic)
        m_sql += ")";
    else if (isCall(t) && !t->synthetic && !t->text.starts_with(':') &&
             t->text.find('(') == std::string::npos)
        m_sql += "()";
}

// The select object is flagged when present, else the command object. PrepareNodeQueries leaves
// flagged statements to their first run.
void SqlTranslation::markTemporary() {
    if (m_node->select_object)
        m_node->select_object->temporary_flag = 1;
    else if (m_node->command_object)
        m_node->command_object->temporary_flag = 1;
}

// ---- preparing the statement objects ----

std::string placeOf(const Tnode_rec* node) { return TokenPosText(node->first_token); }

// A select may touch one database; an insert..select its target's and its source's.
void checkDatabaseCount(Tuser_fun* program, Tnode_rec* node, const SqlTranslation& translation) {
    // Example: an insert into a.dbo.t from a select on b.dbo.s sets both target and source
    // connections, so two are allowed. A select that joins two databases counts 2 and fails.
    std::size_t allowed = 1;
    const Tcmd_rec* command = node->command_object;
    if (node->kind == NodeKind::Command && command && command->target_connection &&
        command->source_connection)
        allowed = 2;
    if (translation.connectionCount() > allowed)
        RaiseProgramError(program, node, "系统暂不支持跨数据操作," + placeOf(node));
}

void prepareSelect(Tuser_fun* program, Tnode_rec* node, const std::string& sql) {
    // The SQL text is set before ResetParams is given the dataset's parameters.
    Tsql_rec* select = node->select_object;
    if (!select || !select->sql_dataset)
        RaiseProgramError(program, node, "系统错误:000020," + placeOf(node));
    select->sql_dataset->setSql(sql);
    ResetParams(&select->sql_dataset->params(), false);
}

// The n-th occurrence of "select" (0-based), or npos.
std::size_t nthSelect(const std::string& text, std::size_t n) {
    // A plain substring search: "selected" matches too. Example: n = 2 in "select a select b
    // select c" gives the third position.
    std::size_t at = text.find("select");
    for (; at != std::string::npos && n > 0; --n) at = text.find("select", at + 1);
    return at;
}

// Counts the occurrences that begin at or after start.
std::size_t selectCountFrom(const std::string& text, std::size_t start) {
    std::size_t count = 0;
    for (std::size_t at = text.find("select", start); at != std::string::npos;
         at = text.find("select", at + 1))
        ++count;
    return count;
}

// insert into one database from a select on another: the rows are copied by the client, so
// the command keeps only the select and a probe of the target table receives the rows.
void prepareCrossDatabase(Tuser_fun* program, Tnode_rec* node, std::string& sql) {
    // selectCountFrom skips the probe's own leading "select" and counts those in its column list.
    // Example: a column select_date gives 1, so the statement's second "select" is the source.
    // Erasing up to it leaves only the source select. The command then runs on the source
    // connection.
    Tcmd_rec* command = node->command_object;
    command->cross_database = 1;
    command->target_probe = CreateSqlObject(program, nullptr, command->target_connection);
    const std::string probe = ProbeInsertTarget(node->first_token, rangeStop(node));
    if (probe.empty()) RaiseProgramError(program, node, "系统错误:000025," + placeOf(node));
    // A column list may contain the word select: skip as many occurrences in the statement.
    const std::size_t source = nthSelect(sql, selectCountFrom(probe, 1));
    if (source == std::string::npos)
        RaiseProgramError(program, node, "系统错误:000026," + placeOf(node));
    sql.erase(0, source);
    command->target_probe->sql_dataset->setSql(probe);
    if (command->command) command->command->setConnection(command->source_connection);
}

// Split only when both connections are set and differ; the same database on both sides stays one
// statement. sql is a copy because the cross-database split trims it.
void prepareCommand(Tuser_fun* program, Tnode_rec* node, std::string sql) {
    Tcmd_rec* command = node->command_object;
    if (command && command->target_connection && command->source_connection &&
        command->target_connection != command->source_connection)
        prepareCrossDatabase(program, node, sql);
    if (!command || !command->command)
        RaiseProgramError(program, node, "系统错误:000020," + placeOf(node));
    command->command->setSql(sql);
    ResetParams(&command->command->params(), false);
}

// The texts a probe's column list may contribute: plain column names and the commas between.
bool appendProbeColumns(const Tstatement_rec* column, std::string& columns) {
    // Example: the child chain a , b yields "a,b". A literal, or any word that is not a plain
    // identifier once upper-cased, makes the whole probe empty.
    for (; column; column = column->next) {
        const bool comma = column->token_kind == TokenKind::Comma && column->text == ",";
        if (isLiteral(column) || (!comma && !fb::isPlainIdentifier(rtl::upperAscii(column->text))))
            return false;
        columns += column->text;
    }
    return true;
}

}  // namespace

// ---- select-list assignments ----

namespace {

// The token before an assignment target: "select", a comma, or the integer count of a top n.
bool startsSelectItem(const Tstatement_rec* t) {
    if (!t) return false;
    if (isLiteral(t)) return t->type_code == TypeCode::Integer;  // select top n @v = ...
    return t->text == "select" || (t->token_kind == TokenKind::Comma && t->text == ",");
}

// Example: in "select @a = x", "=" has @a as its prior, which follows "select". An alias such as
// "select x = @a" returns null when x is no variable.
Tvar_rec* assignedVariable(Tuser_fun* program, const Tstatement_rec* equal) {
    const Tstatement_rec* target = equal->prior;
    if (!target || target->token_kind != TokenKind::Identifier || !startsSelectItem(target->prior))
        return nullptr;
    return findVariableFirst(program, target->text);
}

}  // namespace

// Only the select list is scanned, up to the first from. Entries are pushed onto the front, so
// into_list runs last-first with ordinals from 0. Example: "select @a = x, @b = y" gives b(1) then
// a(0) and leaves "select x, y". An empty '' value becomes trim(' '). The target and "=" tokens
// are unlinked.
void ExtractSelectInto(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* first,
                       const Tstatement_rec* stop) {
    bool afterSelect = false;
    std::int32_t ordinal = 0;
    Tstatement_rec* t = first;
    while (t && t != stop) {
        Tstatement_rec* next = t->next;
        if (isSelectKeyword(t)) afterSelect = true;
        if (afterSelect && isWord(t, "from")) return;
        Tvar_rec* variable = afterSelect && t->token_kind == OperatorCode::Equal
                                 ? assignedVariable(program, t)
                                 : nullptr;
        if (variable) {
            if (!node->select_object) RaiseProgramError(program, node, "build sql error");
            Tsql_var* entry = NewSqlVar(program);
            entry->ordinal = ordinal++;
            entry->variable = variable;
            entry->next = node->select_object->into_list;
            node->select_object->into_list = entry;
            if (next != stop && isTextLiteral(next) && next->text.empty()) {
                next->text = "trim(' ')";
                next->token_kind = TokenKind::Call;
            }
            UnlinkToken(program, t->prior);
            next = UnlinkToken(program, t);
        }
        t = next;
    }
}

// Runs after translation, so the table token already holds only the object name. The column list
// may hang under the table token or under the token after it. Example: insert into t (a, b) select
// ... gives "select a,b from t where 1=0 ". Without a list it selects *. Anything but select or
// ";" after the target gives an empty text.
std::string ProbeInsertTarget(const Tstatement_rec* first, const Tstatement_rec* stop) {
    if (!isWord(first, "insert") || !isWord(first->next, "into")) return {};
    const Tstatement_rec* table = first->next->next;
    if (!table || table == stop || isLiteral(table)) return {};
    const Tstatement_rec* columnOwner = table;
    const Tstatement_rec* after = table->next;
    if (!table->child && after && after != stop && after->child) {
        columnOwner = after;
        after = after->next;
    }
    const bool endsTarget =
        after && (isSelectKeyword(after) || after->token_kind == TokenKind::Semicolon);
    if (!endsTarget || !fb::isPlainIdentifier(rtl::upperAscii(table->text))) return {};
    std::string columns;
    if (!columnOwner->child)
        columns = "*";
    else if (!appendProbeColumns(columnOwner->child, columns))
        return {};
    return "select " + columns + " from " + table->text + " where 1=0 ";
}

// The select-list assignments are removed before translation so their targets never become
// parameters. The database count is checked before the SQL is stored on the select or command
// object.
void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) {
    if (!program || !node || !node->first_token) return;
    if (node->kind != NodeKind::Select && node->kind != NodeKind::Command) return;
    const Tstatement_rec* stop = rangeStop(node);
    if (node->kind == NodeKind::Select) ExtractSelectInto(program, node, node->first_token, stop);
    SqlTranslation translation(program, node);
    translation.TranslateSql(node->first_token, stop, "");
    checkDatabaseCount(program, node, translation);
    if (node->kind == NodeKind::Select)
        prepareSelect(program, node, translation.sql());
    else
        prepareCommand(program, node, translation.sql());
}
