#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "DSI/DSIDataEngine.h"
#include "SQLEngine/DSIExt/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace Support {
class ErrorException;
class ILogger;
} // namespace Support

namespace SQLEngine {

class DSIExtCustomAggregateFn;
class DSIExtCustomBehaviorProvider;
class DSIExtCustomScalarFn;
class DSIExtDataEngineContext;
class DSIExtOperationHandlerFactory;
class DSIExtPassdownInformation;
class DSIExtProcedure;
class TableSpecification;
class AEStatement;
class AEStatements;
class PSParseNode;
class PSParseResult;

// Engine properties: a data store sets them before it prepares.
enum DSIExtEngineProperty : int32_t
{
    DSIEXT_DATAENGINE_TREAT_NULL_AS_EMPTY = 0,
    DSIEXT_DATAENGINE_USE_INDEXED_JOINS = 1,
    DSIEXT_DATAENGINE_MARK_REPEATED_SCANS = 2,
    DSIEXT_DATAENGINE_REORDER_JOINS = 3,
    DSIEXT_DATAENGINE_LOG_AETREES = 4,
    DSIEXT_DATAENGINE_REUSE_SELECT_EXPRESSIONS = 5,
    DSIEXT_DATAENGINE_SKIP_PARSER_LIMITS = 6,
    DSIEXT_DATAENGINE_LOG_PARSE_TREE = 7,
    DSIEXT_DATAENGINE_LOG_ETREE = 8,
    DSIEXT_DATAENGINE_USE_INDEXES = 9,
    DSIEXT_DATAENGINE_INDEX_CANDIDATES = 10,
    DSIEXT_DATAENGINE_MINIMUM_PARAMETER_LENGTH = 11,
    // The length of a text (binary) parameter that no column sizes, one typed
    // by text that is no table column's own (a literal, an expression, a
    // derived column made of them) or a string function's operand: at least
    // that of the data store's text (binary) columns; 0 keeps the engine's own
    // (the value's length, 255 for an operand).
    DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH = 12,
    DSIEXT_DATAENGINE_BINARY_PARAMETER_LENGTH = 13,
};

// The open type of OpenTable: 0 reads the table.
constexpr int32_t TABLE_OPEN_READ_ONLY = 0;
constexpr int32_t TABLE_OPEN_READ_WRITE = 1;

// The data engine that gives a data store SQL. A data store derives its data
// engine from it, supplies its tables (OpenTable) and catalog sources
// (MakeNewMetadataTable, CreateMetadataHelper), and inherits the rest: the
// engine properties, the default catalog sources and the sorted catalog
// results.
//
// Prepare parses the text, builds the statement tree through BuildStatement
// and hands it to a query executor.
class DSIExtSqlDataEngine : public DSI::DSIDataEngine
{
public:
    // SEInvalidArgumentException for a null statement. With storeDefaults the
    // fourteen default engine properties are stored.
    DSIExtSqlDataEngine(DSI::IStatement* statement, bool storeDefaults);
    ~DSIExtSqlDataEngine() override;

    DSIExtSqlDataEngine(const DSIExtSqlDataEngine&) = delete;
    DSIExtSqlDataEngine& operator=(const DSIExtSqlDataEngine&) = delete;

    // Parses (engine property 6 "Y" skips the limit checks), makes a new
    // current context, writes "ParseTree.log" when property 7 is "Y", builds
    // the statement, settles the input parameters' types, writes
    // "AETree.log" (and "AETreePreOptimize.dot") as the AE-tree log mask
    // (property 4, bits 1 and 16) asks, and hands the statement to
    // CreateQueryExecutor. Parse failures leave the previous context current.
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(Support::orvel_wstring sqlText) override;
    // Prepare on UTF-8 text, which the parser reads in place (without a copy
    // when its capacity has room for two more bytes, see
    // PSParser::ToScanText). The text is as it was given when this ends, or
    // failing; unless isTextKept, it is let go once parsed.
    Support::AutoPtr<DSI::IQueryExecutor> PrepareText(std::string& utf8Text, bool isTextKept);
    // For a statement SQL refused for its types (a VALUES item or SET value
    // of a type its column takes none of, operands it does not compare, a
    // function SQL does not know): computes, writing nothing, each largest
    // part of it that reads no row, alone, as SQL would before it could send
    // any (a WHERE's key, the refused value itself), and as the column holds
    // it when compared with a column or computed in a SET value; then reads
    // the other assigned values as their columns take them, each refused
    // value standing as NULL. SQL's refusal of one of them (an overflow, say)
    // leaves by exception. A part SQL cannot compute alone has its own parts
    // computed; a statement that still cannot be planned, or holds
    // parameters, reads no assigned value.
    void ReadValuesBesideRefusals(std::string& utf8Text);
    // A query executor over the statements and the current context.
    virtual Support::AutoPtr<DSI::IQueryExecutor> CreateQueryExecutor(Support::AutoPtr<AEStatements> statements);

    // The metadata result of a catalog table: the source given, else the
    // engine's default for the id, sorted as ODBC orders the catalog
    // function's rows. DSIException "InvalidMetadataTableID" for an id
    // outside 0 to 14; "FuncNotSupported" (HYC00) for a catalog the data
    // store does not support.
    Support::AutoPtr<DSI::IResult>
    CreateMetadataResult(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions,
                         Support::AutoPtr<DSI::DSIMetadataSource> source,
                         Support::AutoVector<DSI::DSIMetadataColumn>& columns,
                         Support::AutoVector<DSI::IMetadataFilter>& filters) override;

    // DSIException "FuncNotSupported".
    virtual void CreateTable(Support::SharedPtr<TableSpecification> table);
    virtual void DropTable(const Support::orvel_wstring& catalogName,
                           const Support::orvel_wstring& schemaName, const Support::orvel_wstring& tableName);
    // Whether OpenTableByExactName finds the table.
    virtual bool DoesTableExist(const Support::orvel_wstring& catalogName,
                                const Support::orvel_wstring& schemaName,
                                const Support::orvel_wstring& tableName);

    // Owned by the engine. SESqlErrorException "InvalidDataEngineProp"
    // (HY000) for an id the engine does not hold.
    virtual Support::AttributeData* GetProperty(int32_t propertyId);
    virtual const std::map<int32_t, Support::AutoPtr<Support::AttributeData>>& GetProperties() const
    {
        return m_properties;
    }
    // Stores the value, deleting the one it replaces.
    virtual void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value);

    typedef std::map<int32_t, Support::AutoPtr<Support::AttributeData>> PropertySnapshot;
    // Copies of the properties as they are now, for a context to keep. One
    // copy serves every context made until a property may have changed
    // (SetProperty, or GetProperty handing out a writable value).
    std::shared_ptr<const PropertySnapshot> GetPropertySnapshot();

    // The table, or null when there is no such table; open type
    // TABLE_OPEN_READ_ONLY or TABLE_OPEN_READ_WRITE.
    virtual Support::SharedPtr<DSIExtResultSet> OpenTable(const Support::orvel_wstring& catalogName,
                                                          const Support::orvel_wstring& schemaName,
                                                          const Support::orvel_wstring& tableName,
                                                          int32_t openType) = 0;
    // OpenTable for names whose case is settled, as a statement's are (see
    // AEParseTreeVisitor::IdentifierName): a data store whose OpenTable also
    // tries other cases of a name matches these as they are. OpenTable here.
    virtual Support::SharedPtr<DSIExtResultSet>
    OpenTableByExactName(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                         const Support::orvel_wstring& tableName, int32_t openType);
    // The names of the schema's tables equal to the name ignoring case, for
    // OpenTableByExactName: an unquoted name that finds no table as it is
    // stands for the only one of them. None here.
    virtual std::vector<Support::orvel_wstring>
    FindTablesIgnoringCase(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                           const Support::orvel_wstring& tableName);

    // The names of the catalog's schemas equal to the name ignoring case, for
    // an unquoted schema that finds no table as it is. None here.
    virtual std::vector<Support::orvel_wstring> FindSchemasIgnoringCase(const Support::orvel_wstring& catalogName,
                                                                        const Support::orvel_wstring& schemaName);

    // Whether an error of OpenTable says that the table is not there or not
    // supported ("TableOrViewNotFound", "FuncNotSupported"): listings of
    // many tables leave such a table out, and let any other error (a cancel,
    // a lost connection) reach the application. A data store adds the keys
    // of its own not-found errors.
    virtual bool IsTableNotFoundError(const Support::ErrorException& error);

    // The procedure of that name; none here (a data store with procedures
    // answers its own).
    virtual Support::SharedPtr<DSIExtProcedure> OpenProcedure(const Support::orvel_wstring& catalogName,
                                                              const Support::orvel_wstring& schemaName,
                                                              const Support::orvel_wstring& procedureName);

    // A data store's own scalar or aggregate function of that name and
    // argument count (set quantifier 0 ALL, 1 DISTINCT); none here.
    virtual Support::SharedPtr<DSIExtCustomScalarFn> OpenCustomScalarFn(const Support::orvel_wstring& name,
                                                                        uint64_t argumentCount);
    virtual Support::SharedPtr<DSIExtCustomAggregateFn>
    OpenCustomAggregateFn(const Support::orvel_wstring& name, int32_t setQuantifier, uint64_t argumentCount);

    // A new provider with no members; a data store returns its own to
    // change coercion or the CREATE TABLE column factory.
    virtual Support::AutoPtr<DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider();

    // The data store's maker of pass-down handlers; none here (nothing is
    // passed down). Each query executor asks once and owns the factory.
    virtual Support::AutoPtr<DSIExtOperationHandlerFactory> CreateOperationHandlerFactory();
    // The optimizer's pass-down advice; the default answers yes to both of
    // its questions.
    virtual Support::AutoPtr<DSIExtPassdownInformation> CreatePassdownInformation();

    // The context of the statement text prepared last; "InvalidOperation"
    // ("GetContext") when none was made.
    DSIExtDataEngineContext* GetContext() const;
    // Makes a fresh context for a statement text, replacing the previous one
    // (executors made earlier keep theirs).
    DSIExtDataEngineContext* CreateContext();

    // The enumerator the default tables and columns sources list through;
    // none by default.
    virtual Support::AutoPtr<DSIExtMetadataHelper> CreateMetadataHelper();

    // CreateMetadataHelper, or DSIException "FuncNotSupported" (HYC00) when
    // the data store has none.
    Support::AutoPtr<DSIExtMetadataHelper> RequireMetadataHelper();

    // Reads the data store's type information (all types, through
    // MakeNewMetadataResult) and hands each row's TYPE_NAME and DATA_TYPE to
    // the visitor, in the result's order; rows without either are passed over.
    void ReadTypeInformation(const Support::orvel_wstring& patternEscape,
                             const Support::orvel_wstring& identifierQuote,
                             const std::function<void(const Support::orvel_wstring&, int16_t)>& visit);

    // The type names statements take, whatever the application's ODBC
    // version: the type information ODBC 3 lists, then what only ODBC 2's
    // lists (its date and time codes), each to the visitor as above.
    void ReadTypeNames(const std::function<void(const Support::orvel_wstring&, int16_t)>& visit);

    // The statement's log.
    Support::ILogger* GetStatementLog() const;

    // The sort keys of a catalog table's rows (ascending), by the metadata
    // version (3: ODBC 3 column names) and the restriction keys present.
    static std::vector<DSIExtSortSpecification>
    GetMetadataSortColumns(int32_t tableId, bool isOdbc3Metadata,
                           const DSI::DSIMetadataRestrictions& restrictions);

protected:
    // The builder's entry: the statement tree of a parsed text; parameters are
    // registered in the current context.
    virtual Support::AutoPtr<AEStatement> BuildStatement(PSParseNode* root);

    // The engine's own source for a catalog table the data store gave none.
    virtual Support::AutoPtr<DSI::DSIMetadataSource>
    MakeDefaultMetadataSource(int32_t tableId, const DSI::DSIMetadataRestrictions& restrictions);

private:
    // A yes/no property is exactly "Y", read without handing out the value.
    bool IsPropertyExactlyYes(int32_t propertyId);
    // ReadValuesBesideRefusals' computing of the tree's parts that read no row.
    void ComputeRowFreeParts(PSParseNode* node);
    // Computes the value as SELECT value would, writing nothing; false when
    // SQL cannot plan that SELECT.
    bool ComputeAlone(PSParseNode* value);
    // A parse of the engine's own text (for a statement made of parts of
    // another).
    Support::AutoPtr<PSParseResult> ParseOwnText(const Support::orvel_wstring& text);
    // Builds the statement in a context of its own and reads its values,
    // writing nothing; false when SQL cannot plan it for a reason other than
    // a value it refuses.
    bool ReadBuiltValues(PSParseResult& parsed);
    // Reads the values the statement assigns as a written row would take them.
    void ReadStatementValues(Support::AutoPtr<AEStatement> statement);

    std::map<int32_t, Support::AutoPtr<Support::AttributeData>> m_properties;
    std::shared_ptr<const PropertySnapshot> m_propertySnapshot;
    // Holds one reference.
    DSIExtDataEngineContext* m_context = nullptr;
};

} // namespace SQLEngine
} // namespace Orvel
