// Per-row cost of the execution tree's comparisons: a typed plain comparison,
// a character comparison through the default collation, and ANY over a
// sub-query walked whole. Every evaluation must run without allocating.

#include <benchmark/benchmark.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "DSI/DSIDefaultCollation.h"
#include "SQLEngine/DSIExt/DSIExtFunctorFactory.h"
#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparison.h"
#include "SQLEngine/Executor/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Relational/ETRelationalExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

using namespace Orvel;
using namespace Orvel::SQLEngine;

namespace {

// A constant value given as its bytes.
class ConstantValue : public ETLeafValueExpr
{
public:
    explicit ConstantValue(std::string bytes) : m_bytes(std::move(bytes)) {}
    // All node kinds here take the visitor's default path, since a visitor has no dedicated method
    // for these local classes.
    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"ConstantValue"); }
    bool RetrieveData(ETDataRequest& request) override
    {
        // The null flag is cleared before the value is written, so that a request reused after a
        // NULL does not go on reporting one.
        request.GetData()->SetNull(false);
        // The bytes go out unconverted, so they must already have the in-memory layout of the type
        // that the comparison expects for this side: 4 bytes for an INTEGER, 8 for a DOUBLE, the
        // bare characters for a VARCHAR.
        return request.WriteValue(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
    }

private:
    // Numbers contain zero bytes (the INTEGER 1 has three), so the length must come from size()
    // and not from a terminator.
    std::string m_bytes;
};

// Rows 0, 1, ... of one INTEGER column.
class IntegerRows : public ETRelationalExpr
{
public:
    explicit IntegerRows(int32_t count) : m_count(count) {}
    void Accept(ETNodeVisitor* visitor) override { visitor->DefaultVisit(this); }
    ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t) override { RaiseInvalidArgument("GetChild", "ETComparisonBench", __LINE__); }
    Support::orvel_wstring GetLogString() const override { return Support::orvel_wstring(u"IntegerRows"); }
    // Opening does not rewind the rows: only Reset puts the position back before row 0.
    void Open(uint32_t) override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    void Reset() override { m_row = -1; }
    uint16_t GetColumnCount() override { return 1; }
    int64_t GetRowCount() override { return m_count; }
    bool IsBookmarkable() override { return false; }
    // The column number is ignored because there is only one column, and its value is the row
    // number itself. It is meaningful only after a move that returned true.
    bool RetrieveData(uint16_t, ETDataRequest& request) override
    {
        request.GetData()->SetNull(false);
        return request.WriteValue(&m_row, sizeof(m_row));
    }
    uint32_t GetBookmarkSize() override { return 0; }
    void GetBookmark(unsigned char*) override {}
    bool GotoBookmark(const unsigned char*) override { return false; }

protected:
    // Steps first and then tests: with a count of 3, m_row goes from -1 to 0, 1 and 2, each
    // returning true, and then to 3, which returns false. A second walk without Reset would find
    // no row.
    bool DoMove(const ETMoveRequest&) override { return ++m_row < m_count; }

private:
    int32_t m_count;
    int32_t m_row = -1;
};

// The caller owns the metadata. The benchmarks pass it on as a raw pointer and keep it in a local
// declared before the node, so it is destroyed after the node.
Support::AutoPtr<Support::SqlTypeMetadata> TypeOf(int16_t sqlType)
{
    return Support::SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
}

std::string IntegerBytes(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Compares 1 < 2. The nodes and constants are built before the loop, so only Evaluate is timed.
void IntegerLessThan(benchmark::State& state)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    // Left empty, as integers are compared without a collation; VarcharEquals is the case that
    // supplies one.
    Support::SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    Support::AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
        SE_COMP_LT, type.Get(), collation,
        Support::SharedPtr<ETValueExpr>(new ConstantValue(IntegerBytes(1))),
        Support::SharedPtr<ETValueExpr>(new ConstantValue(IntegerBytes(2))), &functors, false);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(node->Evaluate());
    }
}
BENCHMARK(IntegerLessThan);

// Copies the object representation, so T must be a type whose bytes alone carry its value, with no
// pointers to storage of its own.
template <typename T> std::string BytesOf(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// A BIGINT against a DOUBLE: compared exactly, the BIGINT held as itself
// (sideTypes 1), against the baseline of both held as DOUBLE (0), as they
// were compared before.
void BigintAgainstDoubleLessThan(benchmark::State& state)
{
    // 9007199254740993 is 2^53 + 1, which no double can hold; the baseline therefore starts from
    // the neighbouring double, 2^53. Both are below the right side, 2^53 + 2, so the two cases
    // give the same answer and differ only in the work done.
    const bool exact = (1 == state.range(0));
    Support::AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_DOUBLE);
    Support::AutoPtr<Support::SqlTypeMetadata> bigint = TypeOf(SQL_BIGINT);
    Support::SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    // The left bytes and the left side's type are chosen by the same flag and must change
    // together: an int64_t with the BIGINT metadata, a double with none. ConstantValue would not
    // convert a mismatch.
    Support::AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
        SE_COMP_LT, type.Get(), collation,
        Support::SharedPtr<ETValueExpr>(new ConstantValue(exact ? BytesOf<int64_t>(9007199254740993)
                                                                : BytesOf<double>(9007199254740992.0))),
        Support::SharedPtr<ETValueExpr>(new ConstantValue(BytesOf<double>(9007199254740994.0))), &functors,
        false, exact ? bigint.Get() : nullptr, nullptr);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(node->Evaluate());
    }
}
BENCHMARK(BigintAgainstDoubleLessThan)->ArgName("exact")->Arg(0)->Arg(1);

// A DECIMAL against a DOUBLE: the baseline of both held as DOUBLE (0), as
// they were compared before; the decimal held as itself, 12.5 (1, one with
// a fraction, compared as the nearest double), 9007199254740993 (2, a whole
// number in 64 bits) and 9007199254740993.000 (3, a whole number at a
// scale, compared through the exact multiple-word path).
void DecimalAgainstDoubleLessThan(benchmark::State& state)
{
    // Indexes texts below, so the registered arguments must stay within 0 to 3.
    const int64_t shape = state.range(0);
    // The first entry only fills the slot of shape 0, whose operand is a double; the value parsed
    // from it is not compared.
    const char16_t* const texts[] = {u"0", u"12.5", u"9007199254740993", u"9007199254740993.000"};
    Support::AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_DOUBLE);
    Support::AutoPtr<Support::SqlTypeMetadata> decimal = TypeOf(SQL_NUMERIC);
    decimal->m_isScaleOfValue = true;
    // Parsed once here, so that the conversion from text is not part of the timed loop.
    const Support::TDWExactNumericType value{Support::orvel_wstring(texts[shape])};
    Support::SharedPtr<DSI::ICollation> collation;
    DSIExtFunctorFactory functors;
    Support::AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
        SE_COMP_LT, type.Get(), collation,
        Support::SharedPtr<ETValueExpr>(new ConstantValue((0 == shape) ? BytesOf<double>(9007199254740992.0)
                                                                       : BytesOf(value))),
        Support::SharedPtr<ETValueExpr>(new ConstantValue(BytesOf<double>(9007199254740994.0))), &functors,
        false, (0 == shape) ? nullptr : decimal.Get(), nullptr);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(node->Evaluate());
    }
}
BENCHMARK(DecimalAgainstDoubleLessThan)->ArgName("shape")->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// The left text is 16 characters long and the right 13: they agree up to the right one's end, and
// the remaining three blanks are left to the collation to judge.
void VarcharEquals(benchmark::State& state)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_VARCHAR);
    // Large enough for both operands, 16 and 13 characters.
    type->m_lengthOrIntervalPrecision = 64;
    Support::SharedPtr<DSI::ICollation> collation = DSI::GetDefaultCollation();
    DSIExtFunctorFactory functors;
    Support::AutoPtr<ETComparison> node = ETComparisonFactory::MakeNewComparison(
        SE_COMP_EQ, type.Get(), collation,
        Support::SharedPtr<ETValueExpr>(new ConstantValue("customer-0042   ")),
        Support::SharedPtr<ETValueExpr>(new ConstantValue("customer-0042")), &functors, false);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(node->Evaluate());
    }
}
BENCHMARK(VarcharEquals);

// A full walk: no row is greater than the left value.
void AnyOverRows(benchmark::State& state)
{
    // Serves both as the row count and as the left value. With 1000, the rows are 0 to 999 and
    // 1000 < row is false for each, so ANY cannot stop early at a match.
    const int32_t rows = static_cast<int32_t>(state.range(0));
    Support::AutoPtr<Support::SqlTypeMetadata> type = TypeOf(SQL_INTEGER);
    Support::SharedPtr<DSI::ICollation> collation;
    Support::AutoPtr<ETBooleanExpr> node = ETComparisonFactory::MakeNewQuantifiedComparison(
        1, SE_COMP_LT, type.Get(), collation,
        Support::SharedPtr<ETValueExpr>(new ConstantValue(IntegerBytes(rows))),
        Support::AutoPtr<ETRelationalExpr>(new IntegerRows(rows)), false);
    // Opened once outside the loop; the evaluations then share the open node, and each full walk
    // depends on the rows being rewound through IntegerRows::Reset.
    node->Open();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(node->Evaluate());
    }
    // Counts rows rather than evaluations: with 1000 rows, one iteration adds 1000 items, so the
    // reported rate is per row compared.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(AnyOverRows)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
