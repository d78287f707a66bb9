// The vocabulary the compile phases share: token kinds, operator codes and levels, word tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The kind byte of a token. Operator tokens carry their OperatorCode (0 to 22, 29, 30).
namespace TokenKind {
inline constexpr std::uint8_t Identifier = 23;
inline constexpr std::uint8_t Word = 24;   // not yet classified; also the head token
inline constexpr std::uint8_t Group = 25;  // a "(" that follows no call-like word
inline constexpr std::uint8_t Literal = 26;
inline constexpr std::uint8_t Call = 28;
inline constexpr std::uint8_t Comma = 29;  // also "as" before a type word
inline constexpr std::uint8_t Semicolon = 30;
inline constexpr std::uint8_t Keyword = 31;
inline constexpr std::uint8_t TypeWord = 32;  // type words and datepart words
inline constexpr std::uint8_t ProcedureCall = 33;
inline constexpr std::uint8_t Label = 34;
}  // namespace TokenKind

// Operator codes of tokens and expression records. 23 and up are operand kinds of expression
// records, not operators.
namespace OperatorCode {
inline constexpr std::uint8_t Multiply = 0;
inline constexpr std::uint8_t Divide = 1;
inline constexpr std::uint8_t Plus = 2;
inline constexpr std::uint8_t Minus = 3;
inline constexpr std::uint8_t Concat = 4;
inline constexpr std::uint8_t GreaterEqual = 5;
inline constexpr std::uint8_t LessEqual = 6;
inline constexpr std::uint8_t NotEqual = 7;
inline constexpr std::uint8_t Equal = 8;
inline constexpr std::uint8_t Greater = 9;
inline constexpr std::uint8_t Less = 10;
inline constexpr std::uint8_t Colon = 11;
inline constexpr std::uint8_t NotLike = 12;
inline constexpr std::uint8_t NotIn = 13;
inline constexpr std::uint8_t IsNot = 14;
inline constexpr std::uint8_t Like = 15;
inline constexpr std::uint8_t In = 16;
inline constexpr std::uint8_t Is = 17;
inline constexpr std::uint8_t Between = 18;
inline constexpr std::uint8_t Not = 19;
inline constexpr std::uint8_t And = 20;
inline constexpr std::uint8_t Or = 21;
inline constexpr std::uint8_t Assign = 22;
inline constexpr std::uint8_t Variable = 23;
inline constexpr std::uint8_t None = 24;
inline constexpr std::uint8_t Literal = 26;
inline constexpr std::uint8_t FunctionCall = 28;
inline constexpr std::uint8_t Comma = 29;
inline constexpr std::uint8_t Semicolon = 30;
inline constexpr std::uint8_t TypeWord = 32;
inline constexpr std::uint8_t ProcedureCall = 33;
inline constexpr std::uint8_t GotoTarget = 34;
}  // namespace OperatorCode

// Expression levels in the order they are reduced: a lower level binds more tightly. Codes 0
// and 1 share level 0, codes 2 and 3 level 2; every other level is its own code.
inline constexpr std::array<std::uint8_t, 21> kOperatorLevels = {
    0, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 29};

// The level an operator code is reduced at, or -1 for codes that are no operators.
int operatorLevel(int code);

// Word tables: a word belongs to a table when the table contains "," + word + ",".
// The spellings are the language's own ("turncate"; "mi" stands twice).
inline constexpr std::string_view KeywordList =
    ",use,var,declare,exists,begin,end,if,then,else,while,do,select,update,delete,insert,values,"
    "create,drop,turncate,alter,set,case,exec,open,fetch,close,deallocate,print,of,when,continue,"
    "break,return,for,constraint,go,add,primary,goto,";
inline constexpr std::string_view DatePartWords =
    ",month,day,year,week,quarter,dayofyear,weekday,hour,minute,second,millisecond,yy,yyyy,q,qq,"
    "d,dd,dy,ww,wk,w,hh,mi,n,s,ss,mi,ms,m,dw,y,";
inline constexpr std::string_view TypeWords =
    ",float,numeric,int,integer,money,date,array,char,boolean,bit,datetime,smalldatetime,varchar,"
    "nchar,nvarchar,";

bool isInWordTable(std::string_view table, std::string_view word);
inline bool isKeyword(std::string_view word) { return isInWordTable(KeywordList, word); }
bool IsDatePartOrTypeWord(std::string_view word);
bool IsTypeWord(std::string_view word);

// The text of an operator code; also "var", "const", "fun" and "key" for 23, 26, 28 and 31.
// Empty for codes made only by merging or classification (12, 13, 14, 17) and for the rest.
std::string OperatorText(int code);

// True for the kinds of operator tokens: 0 to 10, 12 to 22 and 29 (":" and ";" are not).
bool IsOperatorKind(int kind);
