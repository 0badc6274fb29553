%code top {
// The SQL grammar: an LALR(1) parser with a tree-building action for every
// rule. Generated into the build directory and compiled as C++.
}

%code requires {
#include "SQLEngine/Parser/PSTokenLocation.h"
namespace Orvel {
namespace SQLEngine {
class PSParser;
class PSParseNode;
}
}
#define PSQL_LTYPE Orvel::SQLEngine::PSTokenLocation
#define PSQL_LTYPE_IS_DECLARED 1
#define PSQL_LTYPE_IS_TRIVIAL 1
}

%code {
#include <cstring>
#include <exception>

#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSParserLimits.h"

using namespace Orvel::SQLEngine;

namespace {

// The scanner; an exception it raised is kept by the parser and ends the
// parse as an error token.
int psql_lex(PSQL_STYPE* value, PSQL_LTYPE* location, PSParser* parser)
{
    const int token = parser->NextToken(value, location);
    return (token < 0) ? PSQL_error : token;
}

// Whether the leading words begin a statement the engine reads but does not
// carry out (CREATE [OR REPLACE] VIEW, DROP VIEW, ALTER TABLE, GRANT,
// REVOKE), and which.
bool FindUnsupportedStatement(const PSParser& parser, PSNonTerminalType& statement)
{
    const int second = parser.GetLeadingToken(1);
    switch (parser.GetLeadingToken(0))
    {
    case T_CREATE:
        statement = PS_NT_CREATE_VIEW_STATEMENT;
        return (T_VIEW == second) || ((T_OR == second) && (T_VIEW == parser.GetLeadingToken(3)));
    case T_DROP:
        statement = PS_NT_DROP_VIEW_STATEMENT;
        return T_VIEW == second;
    case T_ALTER:
        statement = PS_NT_ALTER_TABLE_STATEMENT;
        return T_TABLE == second;
    case T_GRANT:
        statement = PS_NT_GRANT_STATEMENT;
        return true;
    case T_REVOKE:
        statement = PS_NT_REVOKE_STATEMENT;
        return true;
    default:
        return false;
    }
}

// Any form of a statement the engine does not carry out is refused as not
// supported, naming it, rather than as a syntax error of one of its forms.
void psql_error(PSQL_LTYPE* location, PSParser* parser, const char* message)
{
    PSNonTerminalType unsupported = PS_NT_ACTION_LIST;
    if (FindUnsupportedStatement(*parser, unsupported))
    {
        try
        {
            PSParser::RaiseUnsupportedStatement(unsupported);
        }
        catch (...)
        {
            parser->KeepException(std::current_exception());
        }
    }
    parser->SetError(*location, message);
}

bool IsWord(const char* text, const char* word)
{
    return 0 == strcasecmp(text, word);
}

} // namespace

// Runs an action's statements. An exception must not unwind through the
// generated parser (its stack may be on the heap): it is kept, the parse is
// aborted, and Parse rethrows it.
#define PS_DO(...)                                                                                            \
    do                                                                                                         \
    {                                                                                                          \
        try                                                                                                    \
        {                                                                                                      \
            __VA_ARGS__;                                                                                       \
        }                                                                                                      \
        catch (...)                                                                                            \
        {                                                                                                      \
            parser->KeepException(std::current_exception());                                                   \
            YYABORT;                                                                                           \
        }                                                                                                      \
    } while (0)

#define NT(type, ...) parser->MakeNonTerminalNode(type, {__VA_ARGS__})
#define NT0(type) parser->MakeNonTerminalNode(type)
#define NULLNODE() parser->MakeNullNode()
#define FLAG(context, flag) parser->MakeFlagNode(context, flag)
#define LIT(text, type) parser->MakeLiteralNode(text, type)
#define RETYPE(literal, type) parser->SetLiteralType(literal, type)
#define APPEND(list, child) parser->Append(list, child)
#define MERGE(query, limit, location)                                                                          \
    if (!parser->MergeLimit(query, limit, location))                                                           \
    {                                                                                                          \
        YYABORT;                                                                                               \
    }
#define CHECK_LIMIT_VALUE(value, location)                                                                     \
    if (!parser->CheckLimitValue(value, location))                                                             \
    {                                                                                                          \
        YYABORT;                                                                                               \
    }
}

%require "3.8"
%define api.pure full
%define api.prefix {psql_}
%define parse.error simple
%locations
%parse-param {Orvel::SQLEngine::PSParser* parser}
%lex-param {Orvel::SQLEngine::PSParser* parser}

// Any other count of shift/reduce conflicts, or any reduce/reduce conflict,
// fails the build: the grammar would not be the one its tests describe. A
// LIMIT after the right operand of a set operation belongs to that operand
// (shift), one conflict for each of the set operations' forms that end with it.
%expect 25

%union {
    Orvel::SQLEngine::PSParseNode* node;
    const char* text;
}

%initial-action { PS_DO(parser->GetLimits().ResetCounters()); }

%token <text> T_IDENTIFIER T_QIDENTIFIER
%token <text> T_USINT_LIT T_DECNUM_LIT T_APPROX_NUM_LIT T_BINARY_LIT T_DATATYPE T_TSIDATATYPE
// A character string's literal node, made by the scanner from the text.
%token <node> T_CHAR_STR_LIT
%token T_ADD T_ALL T_ALTER T_AND T_ANY T_AS T_ASC
%token <text> T_AVG
%token T_BETWEEN T_BY T_CALL T_CASCADE T_CASE T_CAST T_CATALOG T_CHECK T_COALESCE T_COLUMN T_CONSTRAINT
%token T_CONVERT T_CORRESPONDING
%token <text> T_COUNT
%token T_CREATE T_CROSS
%token <text> T_DATE T_DAY
%token T_DEFAULT T_DELETE T_DESC T_DISTINCT T_DROP T_ELSE T_END T_ESCAPE T_EXCEPT T_EXISTS
%token <text> T_EXTRACT
%token T_FN T_FOR T_FOREIGN T_FROM T_FULL T_GRANT T_GROUP T_HAVING T_INTERSECT
%token <text> T_HOUR
%token T_IF T_IN T_INDEX T_INNER T_INSERT T_INTERVAL T_INTO T_IS T_JOIN T_KEY T_LEFT T_LIKE T_LIMIT
%token <text> T_MAX T_MIN T_MINUTE T_MONTH
%token T_NOT T_NULL T_NULLIF T_ON T_OPTION T_OR T_ORDER T_OUTER T_PERCENT T_PRIMARY T_PRIVILEGES
%token T_PROCEDURE T_PUBLIC T_REFERENCES T_RESTRICT T_REVOKE T_RIGHT T_SCHEMA
%token <text> T_SECOND
%token T_SELECT T_SET T_SOME T_STDDEV T_STDDEV_POP
%token <text> T_SUM
%token T_SVBEGIN T_SVEND T_TABLE T_THEN
%token <text> T_TIME T_TIMESTAMP
%token T_TIMESTAMPADD T_TIMESTAMPDIFF T_TO T_TOP T_UNION T_UNIQUE T_UPDATE T_USAGE
%token <text> T_USER
%token T_VALUES T_VAR T_VAR_POP T_VIEW T_WHEN T_WHERE T_WITH
%token <text> T_YEAR
%token T_NOTLIKE T_EQ T_NE T_LT T_GT T_LE T_GE T_CONCAT T_INVALID_CHAR

/* A cross join is reduced before a join that follows it. */
%precedence LOW
%precedence T_JOIN T_INNER T_LEFT T_RIGHT T_FULL T_CROSS
%precedence HIGH
%precedence VERY_HIGH

%type <text> RestrictedRelaxedIdent UnrestrictedRelaxedIdent IdentLiteral
%type <node> TopLevel ExecStmt TopLevelSelectStmt DirectSelectStmt QueryExpression NonJoinQueryExpression
%type <node> NonJoinQueryTerm NonJoinQueryPrimary SimpleTable TableValueConstructor TableValueConstructorList
%type <node> SubQuery QuerySpecification SelectLimit_Opt Percent_Opt SetQuantifier_Opt SetQuantifier
%type <node> SelectList SelectSubList SelectSubListItem DerivedColumn AS_Clause_Opt TableReferenceList
%type <node> TableReference CorrelationSpec CorrelationName DerivedColumnList_Opt JoinedTable QualifiedJoin
%type <node> JoinType OuterJoinVS OuterJoinVT WhereSearchCond_Opt GroupBy_Opt GroupByExpressionList
%type <node> Having_Opt OrderBy SortSpecificationList SortSpecification SortKey OrderingSpecification_Opt
%type <node> Limit_Opt Limit InsertStmt InsertList UpdateStmtSearched SetClauseList SetClause UpdateSource
%type <node> DeleteStmtSearched CreateTableStmt ColumnDefinitionList ColumnDefinition
%type <node> ColumnConstraintDefinition_Opt ColumnConstraintList ColumnConstraint
%type <node> TableConstraintDefinitionList TableConstraintDefinition
%type <node> UniqueSpecification CreateViewStmt CreateIndexStmt Unique_Opt Index_Type_Opt OrderColumnList
%type <node> OrderColumn AlterTableStmt AddColumnDefinition DropTableStmt DropViewStmt DropBehavior
%type <node> DropBehavior_Opt
%type <node> DropIndexStmt GrantStmt Privileges ActionList Action PrivilegeColumnList_Opt ObjectName
%type <node> GranteeList Grantee AuthorizationIdentifier RevokeStmt SetStmt ProcedureStmt ProcedureCall
%type <node> ProcedureRetVal ProcedureName QualifiedProcedureName ProcedureParams_Opt ProcedureParamList
%type <node> TableName QualifiedName QualifiedIdentifier ColumnNameList ColumnName RestrictedColumnName
%type <node> Identifier RestrictedIdentifier Empty
%type <node> SearchCondition BooleanValueExpression BooleanTerm BooleanFactor BooleanPrimary Predicate
%type <node> ComparisonPredicate ComparisonOp BetweenPredicate InPredicate InPredicateValue InValueList
%type <node> LikePredicate EscapeCharacter_Opt NullPredicate QuantifiedComparisonPredicate Quantifier
%type <node> ExistsPredicate VSPredicate PredVT VSPredList VSPredItem RowValueConstructor
%type <node> RowValueConstructorList RowValueConstructorElement Expression Term Factor
%type <node> ValueExpressionPrimary ColumnReference UnsignedValueSpecification ValueSpecification
%type <node> GeneralValueSpecification DynamicParameter ParameterSpecification ParameterName
%type <node> UnsignedLiteral Literal UnsignedNumericLiteral SignedNumericLiteral ExactNumericLiteral
%type <node> GeneralLiteral DateTimeLiteral IntervalLiteral IntervalString IntervalSign_Opt
%type <node> IntervalLeadingPrecision_Opt IntervalFractionalSecondsPrecision_Opt IntervalSecondsPrecision_Opt
%type <node> ValueVS ValueVT DateTimeTSGuidValueVT ScalarOrAggrFn Params_Opt ParamList ConvertParams
%type <node> CastParams CastTargetType DataTypeLength_Opt ExtractParams SetFunctionSpecification SetFunction
%type <node> CaseExpression CaseSpecification SimpleCase SimpleWhenClauseList SimpleWhenClause SearchedCase
%type <node> SearchedWhenClauseList SearchedWhenClause ElseClause_Opt Result CaseAbbreviation CoalesceList
%type <node> CoalesceListExpression DataType DataTypeAttributeList DataTypeAttributeValue IntervalType

%start TopLevel

%%

TopLevel
    : ExecStmt { parser->SetRoot($1); $$ = $1; }
    ;

ExecStmt
    : TopLevelSelectStmt { $$ = $1; }
    | DirectSelectStmt { $$ = $1; }
    | AlterTableStmt { $$ = $1; }
    | CreateIndexStmt { $$ = $1; }
    | CreateTableStmt { $$ = $1; }
    | CreateViewStmt { $$ = $1; }
    | DeleteStmtSearched { $$ = $1; }
    | DropIndexStmt { $$ = $1; }
    | DropTableStmt { $$ = $1; }
    | DropViewStmt { $$ = $1; }
    | InsertStmt { $$ = $1; }
    | GrantStmt { $$ = $1; }
    | ProcedureStmt { $$ = $1; }
    | RevokeStmt { $$ = $1; }
    | SetStmt { $$ = $1; }
    | UpdateStmtSearched { $$ = $1; }
    ;

TopLevelSelectStmt
    : DirectSelectStmt OrderBy Limit_Opt
        { PS_DO(MERGE($1, $3, @3) $$ = NT(PS_NT_TOP_LEVEL_SELECT_STATEMENT, $1, $2)); }
    | DirectSelectStmt Limit { PS_DO(MERGE($1, $2, @2) $$ = $1); }
    ;

DirectSelectStmt
    : QueryExpression { $$ = $1; }
    | '(' QueryExpression ')' { $$ = $2; }
    ;

QueryExpression
    : NonJoinQueryExpression { $$ = $1; }
    ;

NonJoinQueryExpression
    : NonJoinQueryTerm { $$ = $1; }
    | DirectSelectStmt Limit_Opt T_UNION NonJoinQueryTerm Limit_Opt
        { PS_DO(MERGE($1, $2, @2) MERGE($4, $5, @5) $$ = NT(PS_NT_UNION, $1, $4)); }
    | DirectSelectStmt Limit_Opt T_UNION T_ALL NonJoinQueryTerm Limit_Opt
        { PS_DO(MERGE($1, $2, @2) MERGE($5, $6, @6) $$ = NT(PS_NT_UNION_ALL, $1, $5)); }
    | DirectSelectStmt Limit_Opt T_EXCEPT NonJoinQueryTerm Limit_Opt
        { PS_DO(MERGE($1, $2, @2) MERGE($4, $5, @5) $$ = NT(PS_NT_EXCEPT, $1, $4)); }
    | DirectSelectStmt Limit_Opt T_EXCEPT T_ALL NonJoinQueryTerm Limit_Opt
        { PS_DO(MERGE($1, $2, @2) MERGE($5, $6, @6) $$ = NT(PS_NT_EXCEPT_ALL, $1, $5)); }
    | DirectSelectStmt Limit_Opt T_UNION '(' NonJoinQueryTerm Limit_Opt ')'
        { PS_DO(MERGE($1, $2, @2) MERGE($5, $6, @6) $$ = NT(PS_NT_UNION, $1, $5)); }
    | DirectSelectStmt Limit_Opt T_UNION T_ALL '(' NonJoinQueryTerm Limit_Opt ')'
        { PS_DO(MERGE($1, $2, @2) MERGE($6, $7, @7) $$ = NT(PS_NT_UNION_ALL, $1, $6)); }
    | DirectSelectStmt Limit_Opt T_EXCEPT '(' NonJoinQueryTerm Limit_Opt ')'
        { PS_DO(MERGE($1, $2, @2) MERGE($5, $6, @6) $$ = NT(PS_NT_EXCEPT, $1, $5)); }
    | DirectSelectStmt Limit_Opt T_EXCEPT T_ALL '(' NonJoinQueryTerm Limit_Opt ')'
        { PS_DO(MERGE($1, $2, @2) MERGE($6, $7, @7) $$ = NT(PS_NT_EXCEPT_ALL, $1, $6)); }
    | DirectSelectStmt Limit_Opt T_INTERSECT NonJoinQueryTerm Limit_Opt
        { PS_DO(MERGE($1, $2, @2) MERGE($4, $5, @5) $$ = NT(PS_NT_INTERSECT, $1, $4)); }
    | DirectSelectStmt Limit_Opt T_INTERSECT T_ALL NonJoinQueryTerm Limit_Opt
        { PS_DO(MERGE($1, $2, @2) MERGE($5, $6, @6) $$ = NT(PS_NT_INTERSECT_ALL, $1, $5)); }
    | DirectSelectStmt Limit_Opt T_INTERSECT '(' NonJoinQueryTerm Limit_Opt ')'
        { PS_DO(MERGE($1, $2, @2) MERGE($5, $6, @6) $$ = NT(PS_NT_INTERSECT, $1, $5)); }
    | DirectSelectStmt Limit_Opt T_INTERSECT T_ALL '(' NonJoinQueryTerm Limit_Opt ')'
        { PS_DO(MERGE($1, $2, @2) MERGE($6, $7, @7) $$ = NT(PS_NT_INTERSECT_ALL, $1, $6)); }
    ;

NonJoinQueryTerm
    : NonJoinQueryPrimary { $$ = $1; }
    ;

NonJoinQueryPrimary
    : SimpleTable { $$ = $1; }
    ;

SimpleTable
    : QuerySpecification { $$ = $1; }
    | TableValueConstructor { $$ = $1; }
    ;

TableValueConstructor
    : T_VALUES TableValueConstructorList { $$ = $2; }
    ;

TableValueConstructorList
    : RowValueConstructor { PS_DO($$ = NT(PS_NT_TABLE_VALUE_LIST, $1)); }
    | TableValueConstructorList ',' RowValueConstructor { PS_DO($$ = APPEND($1, $3)); }
    ;

SubQuery
    : '(' QueryExpression ')' { $$ = $2; }
    | '(' QuerySpecification OrderBy Limit_Opt ')'
        { PS_DO(MERGE($2, $4, @4) $$ = NT(PS_NT_SORTED_SELECT_STATEMENT, $2, $3)); }
    | '(' QuerySpecification Limit ')' { PS_DO(MERGE($2, $3, @3) $$ = $2); }
    ;

QuerySpecification
    : T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList T_FROM TableReferenceList WhereSearchCond_Opt
      GroupBy_Opt Having_Opt
        { PS_DO($$ = NT(PS_NT_SELECT_STATEMENT, $2, $3, $4, $6, $7, $8, $9)); }
    | T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList
        { PS_DO($$ = NT(PS_NT_SELECT_STATEMENT, $2, $3, $4, NULLNODE(), NULLNODE(), NULLNODE(), NULLNODE())); }
    ;

SelectLimit_Opt
    : T_TOP UnsignedValueSpecification Percent_Opt
        { PS_DO(CHECK_LIMIT_VALUE($2, @2) $$ = NT(PS_NT_SELECT_LIMIT, $2, $3)); }
    | Empty { $$ = $1; }
    ;

Percent_Opt
    : Empty { $$ = $1; }
    ;

SetQuantifier_Opt
    : SetQuantifier { $$ = $1; }
    | Empty { $$ = $1; }
    ;

SetQuantifier
    : T_ALL { PS_DO($$ = FLAG(PS_NT_SET_QUANTIFIER, PS_FLAG_ALL)); }
    | T_DISTINCT { PS_DO($$ = FLAG(PS_NT_SET_QUANTIFIER, PS_FLAG_DISTINCT)); }
    ;

SelectList
    : SelectSubList { $$ = $1; }
    ;

SelectSubList
    : SelectSubListItem { PS_DO($$ = NT(PS_NT_SELECT_LIST, $1)); }
    | SelectSubList ',' SelectSubListItem { PS_DO($$ = APPEND($1, $3)); }
    ;

SelectSubListItem
    : DerivedColumn { PS_DO(parser->GetLimits().CountSelectItem(); $$ = $1); }
    | Identifier '.' Identifier '.' Identifier '.' '*'
        { PS_DO(parser->GetLimits().CountSelectItem(); parser->CheckCatalog($1); parser->CheckSchema($3);
                parser->CheckTable($5);
                $$ = NT(PS_NT_COLUMN_REFERENCE, $1, $3, $5, FLAG(PS_NT_COLUMN_NAME, PS_FLAG_STAR))); }
    | Identifier '.' Identifier '.' '*'
        { PS_DO(parser->GetLimits().CountSelectItem(); parser->CheckSchema($1); parser->CheckTable($3);
                $$ = NT(PS_NT_COLUMN_REFERENCE, NULLNODE(), $1, $3, FLAG(PS_NT_COLUMN_NAME, PS_FLAG_STAR))); }
    | Identifier '.' '*'
        { PS_DO(parser->GetLimits().CountSelectItem(); parser->CheckTable($1);
                $$ = NT(PS_NT_COLUMN_REFERENCE, NULLNODE(), NULLNODE(), $1,
                        FLAG(PS_NT_COLUMN_NAME, PS_FLAG_STAR))); }
    | '*'
        { PS_DO(parser->GetLimits().CountSelectItem();
                $$ = NT(PS_NT_COLUMN_REFERENCE, NULLNODE(), NULLNODE(), NULLNODE(),
                        FLAG(PS_NT_COLUMN_NAME, PS_FLAG_STAR))); }
    ;

DerivedColumn
    : Expression AS_Clause_Opt { PS_DO($$ = NT(PS_NT_DERIVED_COLUMN, $1, $2)); }
    | BooleanValueExpression AS_Clause_Opt { PS_DO($$ = NT(PS_NT_DERIVED_COLUMN, $1, $2)); }
    ;

AS_Clause_Opt
    : AS_Opt ColumnName { $$ = $2; }
    | Empty { $$ = $1; }
    ;

AS_Opt
    : T_AS { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

TableReferenceList
    : TableReference { PS_DO($$ = NT(PS_NT_TABLE_REFERENCE_LIST, $1)); }
    | TableReferenceList ',' TableReference { PS_DO($$ = APPEND($1, $3)); }
    | TableReferenceList ',' OuterJoinVS { PS_DO($$ = APPEND($1, $3)); }
    | OuterJoinVS { PS_DO($$ = NT(PS_NT_TABLE_REFERENCE_LIST, $1)); }
    ;

TableReference
    : TableName CorrelationSpec DerivedColumnList_Opt
        { PS_DO(parser->GetLimits().CountTable(); $$ = NT(PS_NT_TABLE_REFERENCE, $1, $2, $3)); }
    | TableName
        { PS_DO(parser->GetLimits().CountTable();
                $$ = NT(PS_NT_TABLE_REFERENCE, $1, NULLNODE(), NULLNODE())); }
    | SubQuery CorrelationSpec DerivedColumnList_Opt { PS_DO($$ = NT(PS_NT_TABLE_REFERENCE, $1, $2, $3)); }
    | JoinedTable { $$ = $1; }
    ;

CorrelationSpec
    : AS_Opt CorrelationName { $$ = $2; }
    ;

CorrelationName
    : Identifier { $$ = $1; }
    ;

DerivedColumnList_Opt
    : '(' ColumnNameList ')' { $$ = $2; }
    | Empty { $$ = $1; }
    ;

JoinedTable
    : TableReference T_CROSS T_JOIN TableReference %prec HIGH { PS_DO($$ = NT(PS_NT_CROSS_JOIN, $1, $4)); }
    | QualifiedJoin { $$ = $1; }
    | '(' JoinedTable ')' { $$ = $2; }
    ;

QualifiedJoin
    : TableReference JoinType T_JOIN TableReference T_ON SearchCondition
        { PS_DO($$ = parser->Attach($2, {$1, $4, $6})); }
    | TableReference T_JOIN TableReference T_ON SearchCondition
        { PS_DO($$ = NT(PS_NT_INNER_JOIN, $1, $3, $5)); }
    ;

JoinType
    : T_INNER { PS_DO($$ = NT0(PS_NT_INNER_JOIN)); }
    | T_LEFT T_OUTER { PS_DO($$ = NT0(PS_NT_LEFT_OUTER_JOIN)); }
    | T_LEFT { PS_DO($$ = NT0(PS_NT_LEFT_OUTER_JOIN)); }
    | T_RIGHT T_OUTER { PS_DO($$ = NT0(PS_NT_OUTER_JOIN)); }
    | T_RIGHT { PS_DO($$ = NT0(PS_NT_OUTER_JOIN)); }
    | T_FULL T_OUTER { PS_DO($$ = NT0(PS_NT_FULL_OUTER_JOIN)); }
    | T_FULL { PS_DO($$ = NT0(PS_NT_FULL_OUTER_JOIN)); }
    ;

OuterJoinVS
    : StdVendorBegin OuterJoinVT StdVendorEnd { $$ = $2; }
    | '{' OuterJoinVT '}' { $$ = $2; }
    ;

OuterJoinVT
    : IdentLiteral JoinedTable
        { if (!IsWord($1, "oj")) { YYABORT; } PS_DO($$ = NT(PS_NT_OUTER_JOIN_VT, $2)); }
    ;

WhereSearchCond_Opt
    : T_WHERE SearchCondition { PS_DO($$ = NT(PS_NT_WHERE_CLAUSE, $2)); }
    | Empty { $$ = $1; }
    ;

GroupBy_Opt
    : T_GROUP T_BY GroupByExpressionList { PS_DO($$ = NT(PS_NT_GROUP_BY, $3)); }
    | Empty { $$ = $1; }
    ;

GroupByExpressionList
    : GroupByExpressionList ',' Expression
        { PS_DO(parser->GetLimits().CountGroupByExpression(); $$ = APPEND($1, $3)); }
    | Expression
        { PS_DO(parser->GetLimits().CountGroupByExpression(); $$ = NT(PS_NT_GROUPBY_EXPRESSION_LIST, $1)); }
    ;

Having_Opt
    : T_HAVING SearchCondition { PS_DO($$ = NT(PS_NT_HAVING, $2)); }
    | Empty { $$ = $1; }
    ;

OrderBy
    : T_ORDER T_BY SortSpecificationList { PS_DO($$ = NT(PS_NT_ORDER_BY, $3)); }
    ;

SortSpecificationList
    : SortSpecification { PS_DO($$ = NT(PS_NT_SORT_SPECIFICATION_LIST, $1)); }
    | SortSpecificationList ',' SortSpecification { PS_DO($$ = APPEND($1, $3)); }
    ;

SortSpecification
    : SortKey OrderingSpecification_Opt
        { PS_DO(parser->GetLimits().CountSortKey(); $$ = NT(PS_NT_SORT_SPECIFICATION, $1, $2)); }
    ;

SortKey
    : Expression { $$ = $1; }
    ;

OrderingSpecification_Opt
    : T_ASC { PS_DO($$ = FLAG(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_ASC)); }
    | T_DESC { PS_DO($$ = FLAG(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_DESC)); }
    | Empty { $$ = $1; }
    ;

Limit_Opt
    : Limit { $$ = $1; }
    | Empty { $$ = $1; }
    ;

Limit
    : T_LIMIT UnsignedValueSpecification { PS_DO(CHECK_LIMIT_VALUE($2, @2) $$ = NT(PS_NT_LIMIT, $2)); }
    ;

InsertStmt
    : T_INSERT T_INTO TableName InsertList { PS_DO($$ = NT(PS_NT_INSERT_STATEMENT, $3, $4)); }
    ;

InsertList
    : T_DEFAULT T_VALUES { PS_DO($$ = FLAG(PS_NT_INSERT_LIST, PS_FLAG_DEFAULT)); }
    | QueryExpression { PS_DO($$ = NT(PS_NT_INSERT_LIST, NULLNODE(), $1)); }
    | '(' QueryExpression ')' { PS_DO($$ = NT(PS_NT_INSERT_LIST, NULLNODE(), $2)); }
    | '(' ColumnNameList ')' QueryExpression { PS_DO($$ = NT(PS_NT_INSERT_LIST, $2, $4)); }
    ;

UpdateStmtSearched
    : T_UPDATE TableName T_SET SetClauseList WhereSearchCond_Opt
        { PS_DO($$ = NT(PS_NT_UPDATE_STATEMENT_SEARCHED, $2, $4, $5)); }
    ;

SetClauseList
    : SetClause { PS_DO($$ = NT(PS_NT_SET_CLAUSE_LIST, $1)); }
    | SetClauseList ',' SetClause { PS_DO($$ = APPEND($1, $3)); }
    ;

SetClause
    : ColumnName T_EQ UpdateSource { PS_DO($$ = NT(PS_NT_EQUALS_OP, $1, $3)); }
    ;

UpdateSource
    : Expression { $$ = $1; }
    | T_DEFAULT { PS_DO($$ = FLAG(PS_NT_UPDATE_SOURCE, PS_FLAG_DEFAULT)); }
    ;

DeleteStmtSearched
    : T_DELETE T_FROM TableName WhereSearchCond_Opt
        { PS_DO($$ = NT(PS_NT_DELETE_STATEMENT_SEARCHED, $3, $4)); }
    ;

CreateTableStmt
    : T_CREATE T_TABLE TableName '(' ColumnDefinitionList ',' TableConstraintDefinitionList ')'
        { PS_DO($$ = NT(PS_NT_CREATE_TABLE_STATEMENT, $3, $5, $7)); }
    | T_CREATE T_TABLE TableName '(' ColumnDefinitionList Empty ')'
        { PS_DO($$ = NT(PS_NT_CREATE_TABLE_STATEMENT, $3, $5, $6)); }
    ;

ColumnDefinitionList
    : ColumnDefinition { PS_DO($$ = NT(PS_NT_COLUMN_DEFINITION_LIST, $1)); }
    | ColumnDefinitionList ',' ColumnDefinition { PS_DO($$ = APPEND($1, $3)); }
    ;

ColumnDefinition
    : ColumnName DataType ColumnConstraintDefinition_Opt
        { PS_DO($$ = NT(PS_NT_COLUMN_DEFINITION, $1, $2, $3)); }
    ;

ColumnConstraintDefinition_Opt
    : ColumnConstraintList { $$ = $1; }
    | Empty { $$ = $1; }
    ;

ColumnConstraintList
    : ColumnConstraint { PS_DO($$ = NT(PS_NT_COLUMN_CONSTRAINT_DEFINITION, $1)); }
    | ColumnConstraintList ColumnConstraint { PS_DO($$ = APPEND($1, $2)); }
    ;

ColumnConstraint
    : T_NOT T_NULL { PS_DO($$ = FLAG(PS_NT_NOT_NULL, PS_FLAG_NOT_NULL)); }
    | T_NULL { PS_DO($$ = FLAG(PS_NT_NOT_NULL, PS_FLAG_NULL)); }
    | T_PRIMARY T_KEY { PS_DO($$ = FLAG(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_PRIMARY_KEY)); }
    ;

TableConstraintDefinitionList
    : TableConstraintDefinition { PS_DO($$ = NT(PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST, $1)); }
    | TableConstraintDefinitionList ',' TableConstraintDefinition { PS_DO($$ = APPEND($1, $3)); }
    ;

// A constraint's name is not kept: Cassandra names no constraint.
TableConstraintDefinition
    : UniqueSpecification '(' ColumnNameList ')'
        { PS_DO($$ = NT(PS_NT_TABLE_CONSTRAINT_DEFINITION, $1, $3)); }
    | T_CONSTRAINT Identifier UniqueSpecification '(' ColumnNameList ')'
        { PS_DO(parser->DeleteNode($2); $$ = NT(PS_NT_TABLE_CONSTRAINT_DEFINITION, $3, $5)); }
    ;

UniqueSpecification
    : T_UNIQUE { PS_DO($$ = FLAG(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_UNIQUE)); }
    | T_PRIMARY T_KEY { PS_DO($$ = FLAG(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_PRIMARY_KEY)); }
    ;

CreateViewStmt
    : T_CREATE T_VIEW TableName Empty T_AS QuerySpecification
        { PS_DO($$ = NT(PS_NT_CREATE_VIEW_STATEMENT, $3, $4, $6)); }
    | T_CREATE T_VIEW TableName '(' ColumnNameList ')' T_AS QuerySpecification
        { PS_DO($$ = NT(PS_NT_CREATE_VIEW_STATEMENT, $3, $5, $8)); }
    /* CREATE OR REPLACE VIEW reads as CREATE VIEW (and is refused alike). */
    | T_CREATE T_OR T_IDENTIFIER T_VIEW TableName Empty T_AS QuerySpecification
        { if (!IsWord($3, "replace")) { parser->RefuseAt(@3); YYABORT; }
          PS_DO($$ = NT(PS_NT_CREATE_VIEW_STATEMENT, $5, $6, $8)); }
    | T_CREATE T_OR T_IDENTIFIER T_VIEW TableName '(' ColumnNameList ')' T_AS QuerySpecification
        { if (!IsWord($3, "replace")) { parser->RefuseAt(@3); YYABORT; }
          PS_DO($$ = NT(PS_NT_CREATE_VIEW_STATEMENT, $5, $7, $10)); }
    ;

CreateIndexStmt
    : T_CREATE Unique_Opt Index_Type_Opt T_INDEX Identifier T_ON TableName '(' OrderColumnList ')'
        { PS_DO($$ = NT(PS_NT_CREATE_INDEX_STATEMENT, $2, $3, $5, $7, $9)); }
    ;

Unique_Opt
    : T_UNIQUE { PS_DO($$ = FLAG(PS_NT_UNIQUE, PS_FLAG_UNIQUE)); }
    | Empty { $$ = $1; }
    ;

Index_Type_Opt
    : Identifier { $$ = $1; }
    | Empty { $$ = $1; }
    ;

OrderColumnList
    : OrderColumn { PS_DO($$ = NT(PS_NT_ORDER_COLUMN_LIST, $1)); }
    | OrderColumnList ',' OrderColumn { PS_DO($$ = APPEND($1, $3)); }
    ;

OrderColumn
    : Identifier OrderingSpecification_Opt { PS_DO($$ = NT(PS_NT_ORDER_COLUMN, $1, $2)); }
    ;

AlterTableStmt
    : T_ALTER T_TABLE TableName AddColumnDefinition { PS_DO($$ = NT(PS_NT_ALTER_TABLE_STATEMENT, $3, $4)); }
    ;

AddColumnDefinition
    : T_ADD ColumnDefinition { PS_DO($$ = NT(PS_NT_ADD_COLUMN_DEFINITION, $2)); }
    | T_ADD T_COLUMN ColumnDefinition { PS_DO($$ = NT(PS_NT_ADD_COLUMN_DEFINITION, $3)); }
    ;

DropTableStmt
    : T_DROP T_TABLE TableName { PS_DO($$ = NT(PS_NT_DROP_TABLE_STATEMENT, $3)); }
    ;

DropViewStmt
    : T_DROP T_VIEW TableName DropBehavior_Opt { PS_DO($$ = NT(PS_NT_DROP_VIEW_STATEMENT, $3, $4)); }
    ;

DropBehavior_Opt
    : DropBehavior { $$ = $1; }
    | Empty { $$ = $1; }
    ;

DropBehavior
    : T_CASCADE { PS_DO($$ = FLAG(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE)); }
    | T_RESTRICT { PS_DO($$ = FLAG(PS_NT_DROP_BEHAVIOR, PS_FLAG_RESTRICT)); }
    ;

DropIndexStmt
    : T_DROP T_INDEX Identifier T_ON TableName { PS_DO($$ = NT(PS_NT_DROP_INDEX_STATEMENT, $3, $5)); }
    ;

GrantStmt
    : T_GRANT Privileges T_ON ObjectName T_TO GranteeList WithGrantOption_Opt
        { PS_DO($$ = NT(PS_NT_GRANT_STATEMENT, $2, $4, $6)); }
    ;

Privileges
    : T_ALL T_PRIVILEGES { PS_DO($$ = FLAG(PS_NT_PRIVILEGES, PS_FLAG_ALL_PRIVILEGES)); }
    | ActionList { $$ = $1; }
    ;

ActionList
    : Action { PS_DO($$ = NT(PS_NT_ACTION_LIST, $1)); }
    | ActionList ',' Action { PS_DO($$ = APPEND($1, $3)); }
    ;

Action
    : T_SELECT { PS_DO($$ = FLAG(PS_NT_ACTION_TYPE, PS_FLAG_SELECT)); }
    | T_DELETE { PS_DO($$ = FLAG(PS_NT_ACTION_TYPE, PS_FLAG_DELETE)); }
    | T_INSERT PrivilegeColumnList_Opt { PS_DO($$ = NT(PS_NT_INSERT_ACTION, $2)); }
    | T_UPDATE PrivilegeColumnList_Opt { PS_DO($$ = NT(PS_NT_UPDATE_ACTION, $2)); }
    | T_REFERENCES PrivilegeColumnList_Opt { PS_DO($$ = NT(PS_NT_REFERENCES_ACTION, $2)); }
    | T_USAGE { PS_DO($$ = FLAG(PS_NT_ACTION_TYPE, PS_FLAG_USAGE)); }
    ;

PrivilegeColumnList_Opt
    : '(' ColumnNameList ')' { $$ = $2; }
    | Empty { $$ = $1; }
    ;

ObjectName
    : TableName { $$ = $1; }
    | T_TABLE TableName { $$ = $2; }
    ;

GranteeList
    : Grantee { PS_DO($$ = NT(PS_NT_GRANTEE_LIST, $1)); }
    | GranteeList ',' Grantee { PS_DO($$ = APPEND($1, $3)); }
    ;

Grantee
    : T_PUBLIC { PS_DO($$ = FLAG(PS_NT_GRANTEE, PS_FLAG_PUBLIC)); }
    | AuthorizationIdentifier { PS_DO($$ = NT(PS_NT_GRANTEE, $1)); }
    ;

AuthorizationIdentifier
    : Identifier { $$ = $1; }
    ;

WithGrantOption_Opt
    : T_WITH T_GRANT T_OPTION { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

RevokeStmt
    : T_REVOKE GrantOptionFor_Opt Privileges T_ON ObjectName T_FROM GranteeList DropBehavior_Opt
        { PS_DO($$ = NT(PS_NT_REVOKE_STATEMENT, $3, $5, $7, $8)); }
    ;

GrantOptionFor_Opt
    : T_GRANT T_OPTION T_FOR { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

SetStmt
    : T_SET T_CATALOG ValueSpecification { PS_DO($$ = NT(PS_NT_SET_CATALOG, $3)); }
    | T_SET T_SCHEMA ValueSpecification { PS_DO($$ = NT(PS_NT_SET_SCHEMA, $3)); }
    ;

ProcedureStmt
    : StdVendorBegin ProcedureCall StdVendorEnd { $$ = $2; }
    | '{' ProcedureCall '}' { $$ = $2; }
    ;

ProcedureCall
    : ProcedureRetVal T_CALL ProcedureName { PS_DO($$ = NT(PS_NT_PROCEDURE_CALL, $1, $3)); }
    | T_CALL ProcedureName { PS_DO($$ = NT(PS_NT_PROCEDURE_CALL, NULLNODE(), $2)); }
    ;

ProcedureRetVal
    : DynamicParameter T_EQ { $$ = $1; }
    ;

ProcedureName
    : QualifiedProcedureName ProcedureParams_Opt { PS_DO($$ = NT(PS_NT_PROCEDURE, $1, $2)); }
    ;

QualifiedProcedureName
    : Identifier '.' Identifier '.' Identifier
        { PS_DO(parser->CheckCatalog($1); parser->CheckSchema($3); parser->CheckProcedure($5);
                $$ = NT(PS_NT_PROCEDURE_NAME, NT(PS_NT_SCHEMA_NAME, $1, $3), $5)); }
    | Identifier '.' Identifier
        { PS_DO(parser->CheckSchema($1); parser->CheckProcedure($3);
                $$ = NT(PS_NT_PROCEDURE_NAME, NT(PS_NT_SCHEMA_NAME, NULLNODE(), $1), $3)); }
    | Identifier '.' '.' Identifier
        { PS_DO(parser->CheckCatalog($1); parser->CheckProcedure($4);
                $$ = NT(PS_NT_PROCEDURE_NAME, NT(PS_NT_SCHEMA_NAME, $1, NULLNODE()), $4)); }
    | Identifier
        { PS_DO(parser->CheckProcedure($1);
                $$ = NT(PS_NT_PROCEDURE_NAME, NT(PS_NT_SCHEMA_NAME, NULLNODE(), NULLNODE()), $1)); }
    ;

ProcedureParams_Opt
    : ProcedureParamList ')' { $$ = $1; }
    | '(' ')' { PS_DO($$ = NT0(PS_NT_PARAMETER_LIST)); }
    | Empty { $$ = $1; }
    ;

ProcedureParamList
    : ProcedureParamList ',' Expression { PS_DO($$ = APPEND($1, $3)); }
    | ProcedureParamList ',' { PS_DO($$ = APPEND($1, parser->MakeDefaultParameterNode())); }
    | '(' Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, $2)); }
    | '(' { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, parser->MakeDefaultParameterNode())); }
    ;

StdVendorBegin
    : T_SVBEGIN T_IDENTIFIER '(' T_IDENTIFIER ')' ',' T_IDENTIFIER '(' T_IDENTIFIER ')'
        {
            if (!IsWord($2, "vendor") || !IsWord($4, "microsoft") || !IsWord($7, "product") ||
                !IsWord($9, "odbc"))
            {
                YYABORT;
            }
        }
    ;

StdVendorEnd
    : T_SVEND { }
    ;

TableName
    : QualifiedName { $$ = $1; }
    ;

QualifiedName
    : Identifier '.' Identifier '.' QualifiedIdentifier
        { PS_DO(parser->CheckCatalog($1); parser->CheckSchema($3);
                $$ = NT(PS_NT_TABLE_NAME, NT(PS_NT_SCHEMA_NAME, $1, $3), $5)); }
    | Identifier '.' QualifiedIdentifier
        { PS_DO(parser->CheckSchema($1); $$ = NT(PS_NT_TABLE_NAME, NT(PS_NT_SCHEMA_NAME, NULLNODE(), $1), $3)); }
    | Identifier '.' '.' QualifiedIdentifier
        { PS_DO(parser->CheckCatalog($1);
                $$ = NT(PS_NT_TABLE_NAME, NT(PS_NT_SCHEMA_NAME, $1, NULLNODE()), $4)); }
    | QualifiedIdentifier
        { PS_DO($$ = NT(PS_NT_TABLE_NAME, NT(PS_NT_SCHEMA_NAME, NULLNODE(), NULLNODE()), $1)); }
    ;

QualifiedIdentifier
    : Identifier { PS_DO(parser->CheckTable($1); $$ = $1); }
    ;

ColumnNameList
    : ColumnName { PS_DO($$ = NT(PS_NT_COLUMN_NAME_LIST, $1)); }
    | ColumnNameList ',' ColumnName { PS_DO($$ = APPEND($1, $3)); }
    ;

ColumnName
    : Identifier { PS_DO(parser->CheckColumn($1); $$ = $1); }
    ;

RestrictedColumnName
    : RestrictedIdentifier { PS_DO(parser->CheckColumn($1); $$ = $1); }
    ;

Identifier
    : RestrictedIdentifier { $$ = $1; }
    | UnrestrictedRelaxedIdent { PS_DO($$ = parser->MakeIdentifierNode($1, 0)); }
    ;

RestrictedIdentifier
    : T_IDENTIFIER { PS_DO($$ = parser->MakeIdentifierNode($1, 0)); }
    | T_QIDENTIFIER { PS_DO($$ = parser->MakeIdentifierNode($1, 1)); }
    | RestrictedRelaxedIdent { PS_DO($$ = parser->MakeIdentifierNode($1, 0)); }
    ;

UnrestrictedRelaxedIdent
    : T_USER { $$ = $1; }
    ;

RestrictedRelaxedIdent
    : T_AVG { $$ = $1; }
    | T_COUNT { $$ = $1; }
    | T_DATE { $$ = $1; }
    | T_DAY { $$ = $1; }
    | T_HOUR { $$ = $1; }
    | T_MAX { $$ = $1; }
    | T_MIN { $$ = $1; }
    | T_MINUTE { $$ = $1; }
    | T_MONTH { $$ = $1; }
    | T_SECOND { $$ = $1; }
    | T_SUM { $$ = $1; }
    | T_TIME { $$ = $1; }
    | T_TIMESTAMP { $$ = $1; }
    | T_YEAR { $$ = $1; }
    | T_EXTRACT { $$ = $1; }
    ;

IdentLiteral
    : T_IDENTIFIER { $$ = $1; }
    | T_QIDENTIFIER { $$ = $1; }
    | RestrictedRelaxedIdent { $$ = $1; }
    ;

Empty
    : %empty { PS_DO($$ = NULLNODE()); }
    ;

/* Search conditions, predicates and value expressions. */

SearchCondition
    : BooleanValueExpression { $$ = $1; }
    ;

BooleanValueExpression
    : BooleanTerm { $$ = $1; }
    | BooleanValueExpression T_OR BooleanTerm { PS_DO($$ = NT(PS_NT_OR, $1, $3)); }
    ;

BooleanTerm
    : BooleanFactor { $$ = $1; }
    | BooleanTerm T_AND BooleanFactor { PS_DO($$ = NT(PS_NT_AND, $1, $3)); }
    ;

BooleanFactor
    : BooleanPrimary { $$ = $1; }
    | T_NOT BooleanPrimary { PS_DO($$ = NT(PS_NT_NOT, $2)); }
    ;

BooleanPrimary
    : Predicate { $$ = $1; }
    | '(' SearchCondition ')' { $$ = $2; }
    ;

Predicate
    : ComparisonPredicate { $$ = $1; }
    | BetweenPredicate { $$ = $1; }
    | InPredicate { $$ = $1; }
    | LikePredicate { $$ = $1; }
    | NullPredicate { $$ = $1; }
    | QuantifiedComparisonPredicate { $$ = $1; }
    | ExistsPredicate { $$ = $1; }
    | VSPredicate { $$ = $1; }
    ;

ComparisonPredicate
    : RowValueConstructor ComparisonOp RowValueConstructor { PS_DO($$ = parser->Attach($2, {$1, $3})); }
    ;

ComparisonOp
    : T_EQ { PS_DO($$ = NT0(PS_NT_EQUALS_OP)); }
    | T_NE { PS_DO($$ = NT0(PS_NT_NOT_EQUALS_OP)); }
    | T_LT { PS_DO($$ = NT0(PS_NT_LESS_THAN_OP)); }
    | T_GT { PS_DO($$ = NT0(PS_NT_GREATER_THAN_OP)); }
    | T_LE { PS_DO($$ = NT0(PS_NT_LESS_THAN_OR_EQUALS_OP)); }
    | T_GE { PS_DO($$ = NT0(PS_NT_GREATER_THAN_OR_EQUALS_OP)); }
    ;

BetweenPredicate
    : RowValueConstructor T_NOT T_BETWEEN RowValueConstructor T_AND RowValueConstructor
        { PS_DO($$ = NT(PS_NT_BETWEEN, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT), NT(PS_NT_AND, $4, $6))); }
    | RowValueConstructor T_BETWEEN RowValueConstructor T_AND RowValueConstructor
        { PS_DO($$ = NT(PS_NT_BETWEEN, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS), NT(PS_NT_AND, $3, $5))); }
    ;

InPredicate
    : RowValueConstructor T_NOT T_IN InPredicateValue
        { PS_DO($$ = NT(PS_NT_IN, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT), $4)); }
    | RowValueConstructor T_IN InPredicateValue
        { PS_DO($$ = NT(PS_NT_IN, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS), $3)); }
    ;

InPredicateValue
    : SubQuery { $$ = $1; }
    | '(' InValueList ')' { $$ = $2; }
    ;

InValueList
    : Expression { PS_DO($$ = NT(PS_NT_VALUE_LIST, parser->FoldSigns($1))); }
    | InValueList ',' Expression { PS_DO($$ = APPEND($1, $3)); }
    ;

LikePredicate
    : Expression T_NOTLIKE Expression EscapeCharacter_Opt
        { PS_DO($$ = NT(PS_NT_LIKE, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT), $3, $4)); }
    | Expression T_LIKE Expression EscapeCharacter_Opt
        { PS_DO($$ = NT(PS_NT_LIKE, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS), $3, $4)); }
    ;

EscapeCharacter_Opt
    : T_ESCAPE Expression { $$ = $2; }
    | Empty { $$ = $1; }
    ;

NullPredicate
    : RowValueConstructor T_IS T_NOT T_NULL
        { PS_DO($$ = NT(PS_NT_NULL, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_NOT))); }
    | RowValueConstructor T_IS T_NULL { PS_DO($$ = NT(PS_NT_NULL, $1, FLAG(PS_NT_IS_OR_IS_NOT, PS_FLAG_IS))); }
    ;

QuantifiedComparisonPredicate
    : RowValueConstructor ComparisonOp Quantifier SubQuery
        { PS_DO($$ = NT(PS_NT_QUANTIFIED_COMPARISON_PREDICATE, parser->Attach($2, {$1, $4}), $3)); }
    ;

Quantifier
    : T_ALL { PS_DO($$ = FLAG(PS_NT_QUANTIFIER, PS_FLAG_ALL)); }
    | T_ANY { PS_DO($$ = FLAG(PS_NT_QUANTIFIER, PS_FLAG_ANY)); }
    ;

ExistsPredicate
    : T_EXISTS SubQuery { PS_DO($$ = NT(PS_NT_EXISTS, $2)); }
    ;

VSPredicate
    : StdVendorBegin PredVT StdVendorEnd { $$ = $2; }
    ;

PredVT
    : IdentLiteral VSPredList { if (!IsWord($1, "pred")) { YYABORT; } $$ = $2; }
    ;

VSPredList
    : VSPredItem ',' VSPredItem { PS_DO($$ = NT(PS_NT_VS_PRED_LIST, $1, $3)); }
    | VSPredList ',' VSPredItem { PS_DO($$ = APPEND($1, $3)); }
    ;

VSPredItem
    : Expression { $$ = $1; }
    | T_AND { PS_DO($$ = FLAG(PS_NT_AND, PS_FLAG_AND)); }
    | T_OR { PS_DO($$ = FLAG(PS_NT_OR, PS_FLAG_OR)); }
    ;

RowValueConstructor
    : RowValueConstructorElement { PS_DO($$ = NT(PS_NT_ROW_VALUE_LIST, $1)); }
    | '(' RowValueConstructorList ')' { $$ = $2; }
    ;

RowValueConstructorList
    : RowValueConstructorElement { PS_DO($$ = NT(PS_NT_ROW_VALUE_LIST, $1)); }
    | RowValueConstructorList ',' RowValueConstructorElement { PS_DO($$ = APPEND($1, $3)); }
    ;

RowValueConstructorElement
    : Expression { $$ = $1; }
    | T_DEFAULT { PS_DO($$ = FLAG(PS_NT_VALUE, PS_FLAG_DEFAULT)); }
    ;

Expression
    : Term { $$ = $1; }
    | Expression '+' Term { PS_DO($$ = NT(PS_NT_BINARY_PLUS_SIGN, $1, $3)); }
    | Expression '-' Term { PS_DO($$ = NT(PS_NT_BINARY_MINUS_SIGN, $1, $3)); }
    | Expression T_CONCAT Term { PS_DO($$ = NT(PS_NT_CONCAT_SIGN, $1, $3)); }
    ;

Term
    : Factor { $$ = $1; }
    | Term '*' Factor { PS_DO($$ = NT(PS_NT_MULTIPLICATION_SIGN, $1, $3)); }
    | Term '/' Factor { PS_DO($$ = NT(PS_NT_DIVISION_SIGN, $1, $3)); }
    ;

Factor
    : ValueExpressionPrimary { $$ = $1; }
    | '+' ValueExpressionPrimary { $$ = $2; }
    | '-' ValueExpressionPrimary { PS_DO($$ = NT(PS_NT_UNARY_MINUS_SIGN, $2)); }
    | '-' '-' Factor { $$ = $3; }
    ;

ValueExpressionPrimary
    : UnsignedValueSpecification { $$ = $1; }
    | ColumnReference { $$ = $1; }
    | SetFunctionSpecification { $$ = $1; }
    | SubQuery { $$ = $1; }
    | CaseExpression { $$ = $1; }
    | ScalarOrAggrFn { PS_DO($$ = NT(PS_NT_SCALAR_OR_AGGR_FN, $1)); }
    | ValueVS { $$ = $1; }
    | '(' Expression ')' { $$ = $2; }
    ;

ColumnReference
    : Identifier '.' Identifier '.' Identifier '.' ColumnName
        { PS_DO(parser->CheckCatalog($1); parser->CheckSchema($3); parser->CheckTable($5);
                $$ = NT(PS_NT_COLUMN_REFERENCE, $1, $3, $5, $7)); }
    | Identifier '.' '.' Identifier '.' ColumnName
        { PS_DO(parser->CheckCatalog($1); parser->CheckTable($4);
                $$ = NT(PS_NT_COLUMN_REFERENCE, $1, NULLNODE(), $4, $6)); }
    | Identifier '.' Identifier '.' ColumnName
        { PS_DO(parser->CheckSchema($1); parser->CheckTable($3);
                $$ = NT(PS_NT_COLUMN_REFERENCE, NULLNODE(), $1, $3, $5)); }
    | Identifier '.' ColumnName
        { PS_DO(parser->CheckTable($1); $$ = NT(PS_NT_COLUMN_REFERENCE, NULLNODE(), NULLNODE(), $1, $3)); }
    | RestrictedColumnName
        { PS_DO($$ = NT(PS_NT_COLUMN_REFERENCE, NULLNODE(), NULLNODE(), NULLNODE(), $1)); }
    ;

UnsignedValueSpecification
    : UnsignedLiteral { $$ = $1; }
    | GeneralValueSpecification { $$ = $1; }
    ;

ValueSpecification
    : Literal { $$ = $1; }
    | GeneralValueSpecification { $$ = $1; }
    ;

GeneralValueSpecification
    : ParameterSpecification { $$ = $1; }
    | DynamicParameter { $$ = $1; }
    | T_USER { PS_DO($$ = FLAG(PS_NT_VALUE, PS_FLAG_USER)); }
    ;

DynamicParameter
    : '?' { PS_DO($$ = parser->MakeParameterNode()); }
    ;

ParameterSpecification
    : ParameterName { PS_DO($$ = NT(PS_NT_PARAMETER, $1)); }
    ;

ParameterName
    : ':' Identifier { $$ = $2; }
    ;

UnsignedLiteral
    : UnsignedNumericLiteral { $$ = $1; }
    | GeneralLiteral { $$ = $1; }
    ;

Literal
    : SignedNumericLiteral { $$ = $1; }
    | GeneralLiteral { $$ = $1; }
    ;

UnsignedNumericLiteral
    : ExactNumericLiteral { $$ = $1; }
    | T_APPROX_NUM_LIT { PS_DO($$ = LIT($1, PS_LT_APPROXNUM)); }
    ;

SignedNumericLiteral
    : UnsignedNumericLiteral { $$ = $1; }
    | '+' UnsignedNumericLiteral { PS_DO($$ = NT(PS_NT_UNARY_PLUS_SIGN, $2)); }
    | '-' UnsignedNumericLiteral { PS_DO($$ = NT(PS_NT_UNARY_MINUS_SIGN, $2)); }
    ;

ExactNumericLiteral
    : T_USINT_LIT { PS_DO($$ = LIT($1, PS_LT_USINT)); }
    | T_DECNUM_LIT { PS_DO($$ = LIT($1, PS_LT_DECIMAL)); }
    ;

GeneralLiteral
    : T_CHAR_STR_LIT { $$ = $1; }
    | T_BINARY_LIT { PS_DO($$ = LIT($1, PS_LT_BINARY)); }
    | IntervalLiteral { $$ = $1; }
    | '{' IntervalLiteral '}' { $$ = $2; }
    | DateTimeLiteral { $$ = $1; }
    | T_NULL { PS_DO($$ = LIT("NULL", PS_LT_NULL)); }
    ;

DateTimeLiteral
    : T_DATE T_CHAR_STR_LIT { PS_DO($$ = NT(PS_NT_DATE_LITERAL_STR, RETYPE($2, PS_LT_DATE))); }
    | T_TIME T_CHAR_STR_LIT { PS_DO($$ = NT(PS_NT_TIME_LITERAL, RETYPE($2, PS_LT_TIME))); }
    | T_TIMESTAMP T_CHAR_STR_LIT { PS_DO($$ = NT(PS_NT_TIMESTAMP_LITERAL, RETYPE($2, PS_LT_TIMESTAMP))); }
    ;

IntervalLiteral
    : T_INTERVAL IntervalSign_Opt IntervalString T_YEAR IntervalLeadingPrecision_Opt ToYear_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_YEAR, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_YEAR IntervalLeadingPrecision_Opt T_TO T_MONTH
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_YEAR_TO_MONTH, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_MONTH IntervalLeadingPrecision_Opt ToMonth_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_MONTH, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt ToDay_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_DAY, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_HOUR
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_DAY_TO_HOUR, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_DAY_TO_MINUTE, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_SECOND
      IntervalFractionalSecondsPrecision_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_DAY_TO_SECOND, $2, $3, $5, $8)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt ToHour_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_HOUR, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_HOUR_TO_MINUTE, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt T_TO T_SECOND
      IntervalFractionalSecondsPrecision_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_HOUR_TO_SECOND, $2, $3, $5, $8)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_MINUTE IntervalLeadingPrecision_Opt ToMinute_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_MINUTE, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_MINUTE IntervalLeadingPrecision_Opt T_TO T_SECOND
      IntervalFractionalSecondsPrecision_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_MINUTE_TO_SECOND, $2, $3, $5, $8)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_SECOND IntervalLeadingPrecision_Opt ToSecond_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_SECOND, $2, $3, $5, nullptr)); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_SECOND IntervalSecondsPrecision_Opt ToSecond_Opt
        { PS_DO($$ = parser->MakeIntervalLiteralNode(PS_LT_INTERVAL_SECOND, $2, $3, $5->GetChild(0),
                                                     $5->GetChild(1))); }
    ;

IntervalString
    : T_CHAR_STR_LIT { $$ = $1; }
    ;

IntervalSign_Opt
    : '+' { PS_DO($$ = LIT("+", PS_LT_USINT)); }
    | '-' { PS_DO($$ = LIT("-", PS_LT_USINT)); }
    | Empty { $$ = $1; }
    ;

IntervalLeadingPrecision_Opt
    : '(' T_USINT_LIT ')' { PS_DO($$ = LIT($2, PS_LT_USINT)); }
    | Empty { $$ = $1; }
    ;

IntervalFractionalSecondsPrecision_Opt
    : '(' T_USINT_LIT ')' { PS_DO($$ = LIT($2, PS_LT_USINT)); }
    | Empty { $$ = $1; }
    ;

IntervalSecondsPrecision_Opt
    : '(' T_USINT_LIT ',' T_USINT_LIT ')'
        { PS_DO($$ = NT(PS_NT_INTERVAL_SECONDS_PRECISION, LIT($2, PS_LT_USINT), LIT($4, PS_LT_USINT))); }
    ;

ToYear_Opt
    : T_TO T_YEAR { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

ToMonth_Opt
    : T_TO T_MONTH { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

ToDay_Opt
    : T_TO T_DAY { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

ToHour_Opt
    : T_TO T_HOUR { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

ToMinute_Opt
    : T_TO T_MINUTE { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

ToSecond_Opt
    : T_TO T_SECOND { }
    | Empty { PS_DO(parser->DeleteNode($1)); }
    ;

ValueVS
    : StdVendorBegin ValueVT StdVendorEnd { $$ = $2; }
    | '{' ValueVT '}' { $$ = $2; }
    ;

ValueVT
    : DateTimeTSGuidValueVT { $$ = $1; }
    | T_FN ScalarOrAggrFn { PS_DO($$ = NT(PS_NT_SCALAR_OR_AGGR_FN, $2)); }
    ;

DateTimeTSGuidValueVT
    : IdentLiteral T_CHAR_STR_LIT
        {
            if (IsWord($1, "d"))
            {
                PS_DO($$ = NT(PS_NT_DATE_LITERAL_STR, RETYPE($2, PS_LT_DATE)));
            }
            else if (IsWord($1, "t"))
            {
                PS_DO($$ = NT(PS_NT_TIME_LITERAL, RETYPE($2, PS_LT_TIME)));
            }
            else if (IsWord($1, "ts"))
            {
                PS_DO($$ = NT(PS_NT_TIMESTAMP_LITERAL, RETYPE($2, PS_LT_TIMESTAMP)));
            }
            else if (IsWord($1, "guid"))
            {
                PS_DO($$ = NT(PS_NT_GUID_LITERAL, RETYPE($2, PS_LT_GUID)));
            }
            else
            {
                parser->RefuseAt(@2);
                YYABORT;
            }
        }
    ;

ScalarOrAggrFn
    : IdentLiteral '(' Params_Opt ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode($1), $3)); }
    | IdentLiteral '(' SetQuantifier Expression ')'
        { PS_DO($$ = NT(PS_NT_CUSTOM_AGGR, parser->MakeScalarOrAggrFnNode($1), $3,
                        NT(PS_NT_PARAMETER_LIST, $4))); }
    | T_CONVERT '(' ConvertParams ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("CONVERT"), $3)); }
    | T_CAST '(' CastParams ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("CAST"), $3)); }
    | T_EXTRACT '(' ExtractParams ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("EXTRACT"), $3)); }
    | T_USER '(' Params_Opt ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("USER"), $3)); }
    | T_LEFT '(' Params_Opt ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("LEFT"), $3)); }
    | T_RIGHT '(' Params_Opt ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("RIGHT"), $3)); }
    | T_INSERT '(' Params_Opt ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("INSERT"), $3)); }
    | T_NULL '(' Params_Opt ')' { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("NULL"), $3)); }
    | T_TIMESTAMPADD '(' T_TSIDATATYPE ',' Expression ',' Expression ')'
        { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("TIMESTAMPADD"),
                        NT(PS_NT_PARAMETER_LIST, LIT($3, PS_LT_DATATYPE), $5, $7))); }
    | T_TIMESTAMPDIFF '(' T_TSIDATATYPE ',' Expression ',' Expression ')'
        { PS_DO($$ = NT(PS_NT_FUNC, parser->MakeScalarOrAggrFnNode("TIMESTAMPDIFF"),
                        NT(PS_NT_PARAMETER_LIST, LIT($3, PS_LT_DATATYPE), $5, $7))); }
    ;

Params_Opt
    : ParamList { $$ = $1; }
    | Empty { $$ = $1; }
    ;

ParamList
    : ParamList ',' Expression { PS_DO($$ = APPEND($1, $3)); }
    | Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, $1)); }
    ;

/* The target type's declared parameters follow it in the list: a length or
   precision (or a null node when none is declared), then a scale. */
ConvertParams
    : Expression ',' T_DATATYPE DataTypeLength_Opt
        { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, $1, LIT($3, PS_LT_DATATYPE), $4)); }
    | Expression ',' T_DATATYPE '(' T_USINT_LIT ',' T_USINT_LIT ')'
        { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, $1, LIT($3, PS_LT_DATATYPE), LIT($5, PS_LT_USINT),
                        LIT($7, PS_LT_USINT))); }
    ;

CastParams
    : Expression T_AS CastTargetType DataTypeLength_Opt { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, $1, $3, $4)); }
    | Expression T_AS CastTargetType '(' T_USINT_LIT ',' T_USINT_LIT ')'
        { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, $1, $3, LIT($5, PS_LT_USINT), LIT($7, PS_LT_USINT))); }
    ;

CastTargetType
    : T_DATATYPE { PS_DO($$ = LIT($1, PS_LT_DATATYPE)); }
    | Identifier { $$ = $1; }
    ;

DataTypeLength_Opt
    : '(' T_USINT_LIT ')' { PS_DO($$ = LIT($2, PS_LT_USINT)); }
    | Empty { $$ = $1; }
    ;

ExtractParams
    : T_YEAR T_FROM Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, LIT($1, PS_LT_DATATYPE), $3)); }
    | T_MONTH T_FROM Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, LIT($1, PS_LT_DATATYPE), $3)); }
    | T_DAY T_FROM Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, LIT($1, PS_LT_DATATYPE), $3)); }
    | T_HOUR T_FROM Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, LIT($1, PS_LT_DATATYPE), $3)); }
    | T_MINUTE T_FROM Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, LIT($1, PS_LT_DATATYPE), $3)); }
    | T_SECOND T_FROM Expression { PS_DO($$ = NT(PS_NT_PARAMETER_LIST, LIT($1, PS_LT_DATATYPE), $3)); }
    ;

SetFunctionSpecification
    : T_COUNT '(' '*' ')' { PS_DO($$ = NT(PS_NT_COUNT, parser->MakeIdentifierNode("*", 1))); }
    | SetFunction { $$ = $1; }
    ;

SetFunction
    : T_AVG '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_AVG, $3, $4)); }
    | T_MAX '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_MAX, $3, $4)); }
    | T_MIN '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_MIN, $3, $4)); }
    | T_STDDEV '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_STDDEV, $3, $4)); }
    | T_STDDEV_POP '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_STDDEV_POP, $3, $4)); }
    | T_SUM '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_SUM, $3, $4)); }
    | T_VAR '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_VAR, $3, $4)); }
    | T_VAR_POP '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_VAR_POP, $3, $4)); }
    | T_COUNT '(' SetQuantifier_Opt Expression ')' { PS_DO($$ = NT(PS_NT_COUNT, $3, $4)); }
    ;

CaseExpression
    : CaseSpecification { $$ = $1; }
    | CaseAbbreviation { $$ = $1; }
    ;

CaseSpecification
    : SimpleCase { $$ = $1; }
    | SearchedCase { $$ = $1; }
    ;

SimpleCase
    : T_CASE Expression SimpleWhenClauseList ElseClause_Opt T_END
        { PS_DO($$ = NT(PS_NT_SIMPLE_CASE, $2, $3, $4)); }
    ;

SimpleWhenClauseList
    : SimpleWhenClause { PS_DO($$ = NT(PS_NT_SIMPLE_WHEN_CLAUSE_LIST, $1)); }
    | SimpleWhenClauseList SimpleWhenClause { PS_DO($$ = APPEND($1, $2)); }
    ;

SimpleWhenClause
    : T_WHEN Expression T_THEN Result { PS_DO($$ = NT(PS_NT_SIMPLE_WHEN_CLAUSE, $2, $4)); }
    ;

SearchedCase
    : T_CASE SearchedWhenClauseList ElseClause_Opt T_END { PS_DO($$ = NT(PS_NT_SEARCHED_CASE, $2, $3)); }
    ;

SearchedWhenClauseList
    : SearchedWhenClause { PS_DO($$ = NT(PS_NT_SEARCHED_WHEN_CLAUSE_LIST, $1)); }
    | SearchedWhenClauseList SearchedWhenClause { PS_DO($$ = APPEND($1, $2)); }
    ;

SearchedWhenClause
    : T_WHEN SearchCondition T_THEN Result { PS_DO($$ = NT(PS_NT_SEARCHED_WHEN_CLAUSE, $2, $4)); }
    ;

ElseClause_Opt
    : T_ELSE Result { PS_DO($$ = NT(PS_NT_ELSE_CLAUSE, $2)); }
    | Empty { $$ = $1; }
    ;

Result
    : Expression { $$ = $1; }
    ;

CaseAbbreviation
    : T_NULLIF '(' Expression ',' Expression ')'
        { PS_DO($$ = NT(PS_NT_NULLIF, NT(PS_NT_ROW_VALUE_LIST, $3), NT(PS_NT_ROW_VALUE_LIST, $5))); }
    | T_COALESCE '(' CoalesceList ',' CoalesceListExpression ')'
        { PS_DO($$ = NT(PS_NT_COALESCE, APPEND($3, $5))); }
    ;

CoalesceList
    : CoalesceListExpression { PS_DO($$ = NT(PS_NT_COALESCE_LIST, $1)); }
    | CoalesceList ',' CoalesceListExpression { PS_DO($$ = APPEND($1, $3)); }
    ;

CoalesceListExpression
    : Expression { PS_DO($$ = NT(PS_NT_ROW_VALUE_LIST, $1)); }
    ;

DataType
    : IntervalType Empty { PS_DO($$ = APPEND($1, $2)); }
    | Identifier Empty { PS_DO($$ = NT(PS_NT_DATA_TYPE, $1, $2)); }
    /* The one type whose name is two words: DOUBLE PRECISION is DOUBLE. */
    | T_IDENTIFIER T_IDENTIFIER Empty
        { if (!IsWord($1, "double") || !IsWord($2, "precision")) { parser->RefuseAt(@2); YYABORT; }
          PS_DO($$ = NT(PS_NT_DATA_TYPE, parser->MakeIdentifierNode($1, 0), $3)); }
    | Identifier '(' DataTypeAttributeList ')' { PS_DO($$ = NT(PS_NT_DATA_TYPE, $1, $3)); }
    ;

DataTypeAttributeList
    : DataTypeAttributeList ',' DataTypeAttributeValue { PS_DO($$ = APPEND($1, $3)); }
    | DataTypeAttributeValue { PS_DO($$ = NT(PS_NT_DATA_TYPE_ATTRIBUTE_LIST, $1)); }
    ;

DataTypeAttributeValue
    : Identifier { $$ = $1; }
    | Literal { $$ = $1; }
    ;

IntervalType
    : T_INTERVAL T_YEAR IntervalLeadingPrecision_Opt ToYear_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_YEAR, $3, nullptr)); }
    | T_INTERVAL T_YEAR IntervalLeadingPrecision_Opt T_TO T_MONTH
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_YEAR_TO_MONTH, $3, nullptr)); }
    | T_INTERVAL T_MONTH IntervalLeadingPrecision_Opt ToMonth_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_MONTH, $3, nullptr)); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt ToDay_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_DAY, $3, nullptr)); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_HOUR
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_DAY_TO_HOUR, $3, nullptr)); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_DAY_TO_MINUTE, $3, nullptr)); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_DAY_TO_SECOND, $3, $6)); }
    | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt ToHour_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_HOUR, $3, nullptr)); }
    | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_HOUR_TO_MINUTE, $3, nullptr)); }
    | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_HOUR_TO_SECOND, $3, $6)); }
    | T_INTERVAL T_MINUTE IntervalLeadingPrecision_Opt ToMinute_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_MINUTE, $3, nullptr)); }
    | T_INTERVAL T_MINUTE IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_MINUTE_TO_SECOND, $3, $6)); }
    | T_INTERVAL T_SECOND IntervalLeadingPrecision_Opt ToSecond_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_SECOND, $3, nullptr)); }
    | T_INTERVAL T_SECOND IntervalSecondsPrecision_Opt ToSecond_Opt
        { PS_DO($$ = parser->MakeIntervalDataTypeNode(PS_INTERVAL_SECOND, $3->GetChild(0), $3->GetChild(1))); }
    ;

%%

int PSRunSqlGrammar(Orvel::SQLEngine::PSParser* parser)
{
    return psql_parse(parser);
}
