// The word lists of the three dialects the workbench selects, exactly as the highlighter has
// always stored them, and the dialects' names and identifier characters.
#include "workbench/sqledit/keyword_lists.h"

#include "workbench/sqledit/keyword_lists_other.h"

namespace {

// A lower-case, comma-separated string with "open" at the end rather than in order.
// DialectKeywordList returns it unchanged, so splitting and case handling happen where the view is
// used. It is the only list for sqlStandard.
constexpr std::string_view kStandardKey =
    "absolute,action,active,actor,add,after,alias,all,allocate,alter,and,any,are,as,asc,"
    "ascending,assertion,async,at,attributes,auto,base_name,before,begin,between,bit,"
    "bit_length,boolean,both,breadth,by,cache,call,cascade,cascaded,case,cast,catalog,"
    "char_length,character_length,check,coalesce,collate,collation,column,commit,committed,"
    "completion,computed,conditional,connect,connection,constraint,constraints,containing,"
    "convert,corresponding,count,create,cross,current,current_date,current_path,current_time,"
    "current_timestamp,current_user,cursor,cycle,data,database,date,day,deallocate,debug,"
    "declare,default,deferrable,deferred,delete,depth,desc,descending,describe,descriptor,"
    "destroy,diagnostics,dictionary,disconnect,distinct,do,domain,drop,each,element,else,"
    "elseif,end,end-exec,entry_point,equals,escape,except,exception,execute,exists,exit,"
    "external,extract,factor,false,filter,first,for,foreign,from,full,function,general,"
    "generator,get,global,grant,group,having,hold,hour,identity,if,ignore,immediate,in,"
    "inactive,index,initially,inner,input,insensitive,insert,instead,intersect,interval,into,"
    "is,isolation,join,key,last,leading,leave,left,less,level,like,limit,list,local,loop,"
    "lower,match,merge,minute,modify,month,names,national,natural,nchar,new,new_table,next,"
    "no,none,not,null,nullif,object,octet_length,of,off,old,old_table,on,only,operation,"
    "operator,operators,or,order,others,outer,output,overlaps,pad,parameter,parameters,"
    "partial,password,path,pendant,plan,position,postfix,prefix,preorder,prepare,preserve,"
    "primary,prior,private,privileges,procedure,protected,read,recursive,ref,referencing,"
    "relative,replace,resignal,restrict,retain,return,returns,revoke,right,role,rollback,"
    "routine,row,rows,savepoint,schema,scroll,search,second,select,sensitive,sequence,"
    "session,session_user,set,shadow,shared,signal,similar,size,snapshot,some,space,"
    "sqlexception,sqlstate,sqlwarning,start,state,structure,substring,suspend,symbol,"
    "system_user,table,temporary,term,test,then,there,time,timestamp,timezone_hour,"
    "timezone_minute,to,trailing,transaction,translate,translation,trigger,trim,true,tuple,"
    "type,uncommitted,under,union,unique,unknown,update,upper,usage,user,using,value,varchar,"
    "variable,varying,view,virtual,visible,wait,when,where,while,with,without,work,write,"
    "year,zone,open";

// Upper-case data type names, returned only for the pair of sqlInterbase6 and tkDatatype.
constexpr std::string_view kInterbase6Datatype =
    "BLOB,CHAR,CHARACTER,DATE,DECIMAL,DOUBLE,FLOAT,INTEGER,NUMERIC,SMALLINT,TIME,TIMESTAMP,"
    "VARCHAR";

// Returned only for sqlInterbase6 with tkFunction. Some names here, such as CAST, COALESCE and
// NULLIF, also appear in kStandardKey, so the same word can sit in lists of different kinds.
constexpr std::string_view kInterbase6Function =
    "AVG,COUNT,GEN_ID,MAX,MIN,SUM,UPPER,CURRENT_CONNECTION,CURRENT_DATE,CURRENT_ROLE,"
    "CURRENT_TIME,CURRENT_TIMESTAMP,CURRENT_TRANSACTION,CURRENT_USER,ABS,ACOS,ASIN,ATAN,"
    "ATAN2,CEIL,CEILING,COS,COSH,COT,EXP,FLOOR,LN,LOG,LOG10,MOD,PI,POWER,RAND,ROUND,SIGN,SIN,"
    "SINH,SQRT,TAN,TANH,TRUNC,ASCII_CHAR,ASCII_VAL,BIT_LENGTH,CHAR_LENGTH,CHARACTER_LENGTH,"
    "HASH,LEFT,LOWER,LPAD,OCTET_LENGTH,OVERLAY,POSITION,REPLACE,REVERSE,RIGHT,RPAD,SUBSTRING,"
    "TRIM,DATEADD,DATEDIFF,EXTRACT,CAST,BIN_AND,BIN_NOT,BIN_OR,BIN_SHL,BIN_SHR,BIN_XOR,"
    "CHAR_TO_UUID,GEN_UUID,UUID_TO_CHAR,COALESCE,DECODE,IIF,MAXVALUE,MINVALUE,NULLIF,";

// Returned only for sqlInterbase6 with tkKey. Like the other lists, it is kept as one literal and
// never split in this file.
constexpr std::string_view kInterbase6Key =
    "ACTIVE,ADD,AFTER,ALL,ALTER,AND,ANY,AS,ASC,ASCENDING,AT,AUTO,AUTODDL,BASED,BASENAME,"
    "BASE_NAME,BEFORE,BEGIN,BETWEEN,BLOBEDIT,BUFFER,BY,CACHE,CHECK,CHECK_POINT_LEN,"
    "CHECK_POINT_LENGTH,COLLATE,COLLATION,COLUMN,COMMIT,COMMITED,COMPILETIME,COMPUTED,CLOSE,"
    "CONDITIONAL,CONNECT,CONSTRAINT,CONTAINING,CONTINUE,CREATE,CURRENT,CURSOR,DATABASE,DAY,"
    "DB_KEY,DEBUG,DEC,DECLARE,DEFAULT,DELETE,DESC,DESCENDING,DESCRIBE,DESCRIPTOR,DISCONNECT,"
    "DISTINCT,DO,DOMAIN,DROP,ECHO,EDIT,ELSE,END,ENTRY_POINT,ESCAPE,EVENT,EXCEPTION,EXECUTE,"
    "EXISTS,EXIT,EXTERN,EXTERNAL,FETCH,FILE,FILTER,FOR,FOREIGN,FOUND,FROM,FULL,FUNCTION,"
    "GDSCODE,GENERATOR,GLOBAL,GOTO,GRANT,GROUP,GROUP_COMMIT_WAIT,GROUP_COMMIT_WAIT_TIME,"
    "HAVING,HELP,HOUR,IF,IMMEDIATE,IN,INACTIVE,INDEX,INDICATOR,INIT,INNER,INPUT,INPUT_TYPE,"
    "INSERT,INT,INTO,IS,ISOLATION,ISQL,JOIN,KEY,LC_MESSAGES,LC_TYPE,LENGTH,LEV,LEVEL,LIKE,"
    "LOGFILE,LOG_BUFFER_SIZE,LOG_BUF_SIZE,LONG,MANUAL,MAXIMUM,MAXIMUM_SEGMENT,MAX_SEGMENT,"
    "MERGE,MESSAGE,MINIMUM,MINUTE,MODULE_NAME,MONTH,NAMES,NATIONAL,NATURAL,NCHAR,NO,NOAUTO,"
    "NOT,NULL,NUM_LOG_BUFFS,NUM_LOG_BUFFERS,OF,ON,ONLY,OPEN,OPTION,OR,ORDER,OUTER,OUTPUT,"
    "OUTPUT_TYPE,OVERFLOW,PAGE,PAGELENGTH,PAGES,PAGE_SIZE,PARAMETER,PASSWORD,PLAN,POST_EVENT,"
    "PRECISION,PREPARE,PROCEDURE,PROTECTED,PRIMARY,PRIVILEGES,PUBLIC,QUIT,RAW_PARTITIONS,"
    "READ,REAL,RECORD_VERSION,REFERENCES,RELEASE,RESERV,RESERVING,RETAIN,RETURN,"
    "RETURNING_VALUES,RETURNS,REVOKE,ROLLBACK,RUNTIME,SCHEMA,SECOND,SEGMENT,SELECT,SET,"
    "SHADOW,SHARED,SHELL,SHOW,SINGULAR,SIZE,SNAPSHOT,SOME,SORT,SQL,SQLCODE,SQLERROR,"
    "SQLWARNING,STABILITY,STARTING,STARTS,STATEMENT,STATIC,STATISTICS,SUB_TYPE,SUSPEND,TABLE,"
    "TERMINATOR,THEN,TO,TRANSACTION,TRANSLATE,TRANSLATION,TRIGGER,TYPE,UNCOMMITTED,UNION,"
    "UNIQUE,UPDATE,USER,USING,VALUE,VALUES,VARIABLE,VARYING,VERSION,VIEW,WAIT,WEEKDAY,WHEN,"
    "WHENEVER,WHERE,WHILE,WITH,WORK,WRITE,YEAR,YEARDAY,ROW_COUNT,DELETING,INSERTING,SQLSTATE,"
    "UPDATING,";

// Every name contains "$", which IsIdentifierChar accepts for sqlInterbase6, so each name can be
// read as a single identifier in that dialect. This is the only table-name list in this file.
constexpr std::string_view kInterbase6TableName =
    "RDB$BACKUP_HISTORY,RDB$CHARACTER_SETS,RDB$CHECK_CONSTRAINTS,RDB$COLLATIONS,RDB$DATABASE,"
    "RDB$DEPENDENCIES,RDB$EXCEPTIONS,RDB$FIELDS,RDB$FIELD_DIMENSIONS,RDB$FILES,RDB$FILTERS,"
    "RDB$FORMATS,RDB$FUNCTIONS,RDB$FUNCTION_ARGUMENTS,RDB$GENERATORS,RDB$INDEX_SEGMENTS,"
    "RDB$INDICES,RDB$LOG_FILES,RDB$PAGES,RDB$PROCEDURE_PARAMETERS,RDB$PROCEDURES,"
    "RDB$REF_CONSTRAINTS,RDB$RELATION_CONSTRAINTS,RDB$RELATION_FIELDS,RDB$RELATIONS,"
    "RDB$ROLES,RDB$SECURITY_CLASSES,RDB$TRANSACTIONS,RDB$TRIGGER_MESSAGES,RDB$TRIGGERS,"
    "RDB$TYPES,RDB$USER_PRIVILEGES,RDB$VIEW_RELATIONS";

// Lower-case like kStandardKey. Used only for sqlMSSQL2K; sqlMSSQL7 takes its data types from
// OtherDialectKeywordList.
constexpr std::string_view kMSSQL2KDatatype =
    "bigint,binary,bit,char,character,datetime,dec,decimal,float,image,int,integer,money,"
    "nchar,ntext,numeric,nvarchar,real,rowversion,smalldatetime,smallint,smallmoney,"
    "sql_variant,sysname,text,timestamp,tinyint,uniqueidentifier,varbinary,varchar";

// The leading names start with "@@"; IsIdentifierChar accepts "@" for both SQL Server dialects, so
// a name such as @@ROWCOUNT can be read as one word. Shared by sqlMSSQL2K and sqlMSSQL7.
constexpr std::string_view kMSSQL2KFunction =
    "@@CONNECTIONS,@@CPU_BUSY,@@CURSOR_ROWS,@@DATEFIRST,@@DBTS,@@ERROR,@@FETCH_STATUS,"
    "@@IDENTITY,@@IDLE,@@IO_BUSY,@@LANGID,@@LANGUAGE,@@LOCK_TIMEOUT,@@MAX_CONNECTIONS,"
    "@@MAX_PRECISION,@@NESTLEVEL,@@OPTIONS,@@PACKET_ERRORS,@@PACK_RECEIVED,@@PACK_SENT,"
    "@@PROCID,@@REMSERVER,@@ROWCOUNT,@@SERVERNAME,@@SERVICENAME,@@SPID,@@TEXTSIZE,"
    "@@TIMETICKS,@@TOTAL_ERRORS,@@TOTAL_READ,@@TOTAL_WRITE,@@TRANCOUNT,@@VERSION,ABS,ACOS,"
    "APP_NAME,ASCII,ASIN,ATAN,ATN2,AVG,BINARY_CHECKSUM,CAST,CEILING,CHARINDEX,CHECKSUM,"
    "CHECKSUM_AGG,COALESCE,COLLATIONPROPERTY,COLUMNPROPERTY,COL_LENGTH,COL_NAME,CONVERT,COS,"
    "COT,COUNT,COUNT_BIG,CURRENT_DATE,CURRENT_TIME,CURRENT_TIMESTAMP,CURRENT_USER,"
    "CURSOR_STATUS,DATABASEPROPERTY,DATABASEPROPERTYEX,DATALENGTH,DATEADD,DATEDIFF,DATENAME,"
    "DATEPART,DAY,DB_ID,DB_NAME,DEGREES,DIFFERENCE,EXP,FILEGROUPPROPERTY,FILEGROUP_ID,"
    "FILEGROUP_NAME,FILEPROPERTY,FILE_ID,FILE_NAME,FLOOR,fn_helpcollations,"
    "fn_listextendedproperty,fn_servershareddrives,fn_trace_geteventinfo,"
    "fn_trace_getfilterinfo,fn_trace_getinfo,fn_trace_gettable,fn_virtualfilestats,"
    "FORMATMESSAGE,FULLTEXTCATALOGPROPERTY,FULLTEXTSERVICEPROPERTY,GETANSINULL,GETDATE,"
    "GETUTCDATE,GROUPING,HAS_DBACCESS,HOST_ID,HOST_NAME,IDENT_CURRENT,IDENT_INCR,IDENT_SEED,"
    "INDEXKEY_PROPERTY,INDEXPROPERTY,INDEX_COL,ISDATE,ISNULL,ISNUMERIC,IS_MEMBER,"
    "IS_SRVROLEMEMBER,LEN,LOG,LOG10,LOWER,LTRIM,MAX,MIN,MONTH,NEWID,OBJECTPROPERTY,OBJECT_ID,"
    "OBJECT_NAME,PARSENAME,PATINDEX,PERMISSIONS,PI,POWER,QUOTENAME,RADIANS,RAND,REPLACE,"
    "REPLICATE,REVERSE,ROUND,ROWCOUNT_BIG,RTRIM,SCOPE_IDENTITY,SERVERPROPERTY,"
    "SESSIONPROPERTY,SIGN,SIN,SOUNDEX,SPACE,SQL_VARIANT_PROPERTY,SQRT,SQUARE,STATS_DATE,"
    "STDEV,STDEVP,STR,STUFF,SUBSTRING,SUM,SUSER_SID,SUSER_SNAME,SYSTEM_USER,TAN,TEXTPTR,"
    "TEXTVALID,TYPEPROPERTY,UNICODE,UPPER,USER_ID,USER_NAME,VAR,VARP,YEAR";

// Shared by sqlMSSQL2K and sqlMSSQL7, like the function list.
constexpr std::string_view kMSSQL2KKey =
    "ADD,ALL,ALTER,AND,ANY,AS,ASC,AUTHORIZATION,BACKUP,BEGIN,BETWEEN,BREAK,BROWSE,BULK,BY,"
    "CASCADE,CASE,CHECK,CHECKPOINT,CLOSE,CLUSTERED,COLLATE,COLUMN,COMMIT,COMPUTE,CONSTRAINT,"
    "CONTAINS,CONTAINSTABLE,CONTINUE,CREATE,CROSS,CURRENT,CURSOR,DATABASE,DBCC,DEALLOCATE,"
    "DECLARE,DEFAULT,DELETE,DENY,DESC,DISK,DISTINCT,DISTRIBUTED,DOUBLE,DROP,DUMMY,DUMP,ELSE,"
    "END,ERRLVL,ESCAPE,EXCEPT,EXEC,EXECUTE,EXISTS,EXIT,FETCH,FILE,FILLFACTOR,FOR,FOREIGN,"
    "FORMSOF,FREETEXT,FREETEXTTABLE,FROM,FULL,FUNCTION,GOTO,GRANT,GROUP,HAVING,HOLDLOCK,"
    "IDENTITY,IDENTITYCOL,IDENTITY_INSERT,IF,IN,INFLECTIONAL,INDEX,INNER,INSERT,INTERSECT,"
    "INTO,IS,ISABOUT,JOIN,KEY,KILL,LEFT,LIKE,LINENO,LOAD,NATIONAL,NOCHECK,NONCLUSTERED,NOT,"
    "NULL,NULLIF,OF,OFF,OFFSETS,ON,OPEN,OPENDATASOURCE,OPENQUERY,OPENROWSET,OPENXML,OPTION,"
    "OR,ORDER,OUTER,OVER,PERCENT,PLAN,PRECISION,PRIMARY,PRINT,PROC,PROCEDURE,PUBLIC,"
    "RAISERROR,READ,READTEXT,RECONFIGURE,REFERENCES,REPLICATION,RESTORE,RESTRICT,RETURN,"
    "REVOKE,RIGHT,ROLLBACK,ROWCOUNT,ROWGUIDCOL,RULE,SAVE,SCHEMA,SELECT,SESSION_USER,SET,"
    "SETUSER,SHUTDOWN,SOME,STATISTICS,TABLE,TEXTSIZE,THEN,TO,TOP,TRAN,TRANSACTION,TRIGGER,"
    "TRUNCATE,TSEQUAL,UNION,UNIQUE,UPDATE,UPDATETEXT,USE,USER,VALUES,VARYING,VIEW,WAITFOR,"
    "WEIGHT,WHEN,WHERE,WHILE,WITH,WRITETEXT";

}  // namespace

// Three dialects share "mssql", so their extra words come from one section. The return after the
// switch is reached only for a value outside the listed enumerators, such as one cast from an
// integer of 10 or more.
const char* DialectName(TSQLDialect dialect) {
    switch (dialect) {
        case TSQLDialect::sqlStandard:
            return "stdsql";
        case TSQLDialect::sqlInterbase6:
            return "firebird";
        case TSQLDialect::sqlMSSQL7:
            return "mssql";
        case TSQLDialect::sqlMySQL:
            return "mssql";  // MySQL never had a name of its own
        case TSQLDialect::sqlOracle:
            return "oracle";
        case TSQLDialect::sqlSybase:
            return "sybase";
        case TSQLDialect::sqlIngres:
            return "ingres";
        case TSQLDialect::sqlMSSQL2K:
            return "mssql";
        case TSQLDialect::sqlPostgres:
            return "postgres";
        case TSQLDialect::sqlNexus:
            return "nexus";
    }
    return "";
}

// Exception and Procedure get names even though none of the three dialects answered directly in
// DialectKeywordList has a list for them. Any other kind gets "", which the header's comment
// promises.
const char* TokenKindName(TtkTokenKind kind) {
    switch (kind) {
        case tkDatatype:
            return "Datatype";
        case tkException:
            return "Exception";
        case tkFunction:
            return "Function";
        case tkProcedure:
            return "Procedure";
        case tkKey:
            return "Key";
        case tkTableName:
            return "TableName";
        default:
            return "";
    }
}

// sqlStandard has only a key list, sqlInterbase6 has four lists and sqlMSSQL2K has three.
// sqlMSSQL7 borrows two of the latter's lists, and every other dialect is handed to
// OtherDialectKeywordList. The views point at static literals, so they stay valid for the whole
// program.
std::string_view DialectKeywordList(TSQLDialect dialect, TtkTokenKind kind) {
    switch (dialect) {
        case TSQLDialect::sqlStandard:
            // An empty view marks a pair without a list.
            return kind == tkKey ? kStandardKey : std::string_view();
        case TSQLDialect::sqlInterbase6:
            switch (kind) {
                case tkDatatype:
                    return kInterbase6Datatype;
                case tkFunction:
                    return kInterbase6Function;
                case tkKey:
                    return kInterbase6Key;
                case tkTableName:
                    return kInterbase6TableName;
                default:
                    // Exception, Procedure and the other kinds without a list end here.
                    return {};
            }
        case TSQLDialect::sqlMSSQL2K:
            switch (kind) {
                case tkDatatype:
                    return kMSSQL2KDatatype;
                case tkFunction:
                    return kMSSQL2KFunction;
                case tkKey:
                    return kMSSQL2KKey;
                default:
                    return {};
            }
        case TSQLDialect::sqlMSSQL7:
            // The older server's lists differ from its successor's only in the data types.
            if (kind == tkFunction) return kMSSQL2KFunction;
            if (kind == tkKey) return kMSSQL2KKey;
            // Data types and every other kind of this dialect come from the other dialects' table.
            return OtherDialectKeywordList(dialect, kind);
        default:
            return OtherDialectKeywordList(dialect, kind);
    }
}

// ASCII letters, digits and "_" are accepted for every dialect before the switch; each case after
// that names the dialects that allow one punctuation character. "$" passes for sqlInterbase6 but
// not for sqlMSSQL2K, so RDB$RELATIONS is one identifier only in the former.
bool IsIdentifierChar(TSQLDialect dialect, char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
        c == u'_')
        return true;
    using enum TSQLDialect;
    switch (c) {
        case u'#':
            return dialect == sqlMSSQL7 || dialect == sqlOracle || dialect == sqlMSSQL2K ||
                   dialect == sqlNexus;
        case u'$':
            return dialect == sqlInterbase6 || dialect == sqlOracle || dialect == sqlNexus;
        case u'-':
            // Lets "end-exec" in kStandardKey read as one word under sqlStandard.
            return dialect == sqlStandard;
        case u':':
            // Only sqlInterbase6 accepts ":".
            return dialect == sqlInterbase6;
        case u'@':
            return dialect == sqlMSSQL7 || dialect == sqlMSSQL2K;
        case u'!':
        // These five characters are identifier characters only for sqlNexus.
        case u'^':
        case u'{':
        case u'}':
        case u'~':
            return dialect == sqlNexus;
        default:
            // Any other character is rejected, for every dialect.
            return false;
    }
}
