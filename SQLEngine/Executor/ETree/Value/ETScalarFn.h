#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace SQLEngine {

// The value types of the numeric function families, as X(type): the eight
// integer types, float, double and the exact numeric record.
#define ET_NUMERIC_FN_TYPES(X)                                                                               \
    X(signed char)                                                                                           \
    X(unsigned char)                                                                                         \
    X(short)                                                                                                 \
    X(unsigned short)                                                                                        \
    X(int)                                                                                                   \
    X(unsigned int)                                                                                          \
    X(long long)                                                                                             \
    X(unsigned long long)                                                                                    \
    X(float)                                                                                                 \
    X(double)                                                                                                \
    X(Support::TDWExactNumericType)

// A scalar function call. Every function class (built-in or supplied by the
// data store) is visited as a scalar function and has node type 32. The
// factory picked the class and the argument types when the tree was built;
// evaluation performs no type tests.
class ETScalarFn : public ETValueExpr
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_SCALAR_FN; }
    bool IsRelationalExpr() const override { return false; }

    // "ScalarFnRangeError" (22003) naming the function ("POWER"): a result
    // the function's type cannot hold.
    [[noreturn]] static void RaiseRangeError(const char* function);
    // "ScalarFnRangeError" when the exact result gained integer digits (a
    // carry, 99.5 to 100) past those of the argument's type, which the
    // result's description promises (72 for a type of each value's own
    // scale or length).
    static void CheckExactCarry(const Support::TDWExactNumericType& argument,
                                const Support::TDWExactNumericType& result,
                                const Support::SqlTypeMetadata& argumentType, const char* function);

protected:
    ETScalarFn() = default;

    // Writes a fixed-size result whole into the request's holder (never
    // touching its NULL flag).
    template <typename R> static void SetResult(ETDataRequest& request, const R& value)
    {
        std::memcpy(request.GetData()->GetBuffer(), &value, sizeof(R));
    }
};

// A function without arguments: no children (GetChild raises
// "InvalidOperation"), always open; Open, Close and Reset do nothing unless a
// function needs them to.
class ETNullaryFn : public ETScalarFn
{
public:
    uint64_t GetChildCount() const override { return 0; }
    ETNode* GetChild(uint64_t index) override;
    void Close() override {}
    bool IsOpen() const override { return true; }
    void Reset() override {}
    void Open() override {}

protected:
    ETNullaryFn() = default;
};

// The shared part of the functions of one to four arguments. The node owns
// its argument list and one request per argument, each with a private copy
// of the argument's expected type and a holder made for it, asking for the
// whole value. Open opens every listed expression and remembers the first
// `count` of them until Close.
class ETFixedArityFn : public ETScalarFn
{
public:
    static constexpr uint32_t MAX_ARGUMENTS = 4;

    ~ETFixedArityFn() override;

    uint64_t GetChildCount() const override { return m_count; }
    // The list's expression; "InvalidArgument" for an index of count or more.
    ETNode* GetChild(uint64_t index) override;
    // Forgets the remembered arguments first, then closes every expression.
    void Close() override;
    // Asks the function's arguments in order, false at the first not open.
    bool IsOpen() const override;
    void Reset() override;
    void Open() override;

protected:
    // metadata holds at least count types ("InvalidArgument" otherwise, or
    // for a missing list or type); count is 1 to 4.
    ETFixedArityFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                   Support::AutoPtr<ETValueList> arguments, uint32_t count);

    // The standard first steps of an evaluation: every argument is fetched
    // whole, in call order, each after clearing its NULL flag. When any is
    // NULL the result's NULL flag is set and true returned; the function
    // then returns false without computing.
    bool FetchArguments(ETDataRequest& result);

    // The remembered argument i (valid between Open and Close).
    ETValueExpr* GetArgument(uint32_t index) const { return m_argumentNodes[index]; }
    ETDataRequest& GetArgumentRequest(uint32_t index) { return m_requests[index]; }
    // The holder of argument i: character values are read through it at
    // every row (their buffer moves as it grows).
    Support::SqlData* GetArgumentData(uint32_t index) const { return m_requests[index].GetData(); }
    // The address of argument i's fixed-size value, stable for the node's life.
    void* GetArgumentBuffer(uint32_t index) const { return m_requests[index].GetData()->GetBuffer(); }

private:
    Support::AutoPtr<ETValueList> m_arguments;
    uint32_t m_count;
    ETValueExpr* m_argumentNodes[MAX_ARGUMENTS] = {};
    // Destroyed from the last to the first, before the list.
    ETDataRequest m_requests[MAX_ARGUMENTS];
};

// The arity bases: Ti is the type through which argument i is read
// (unsigned char when the function reads the bytes itself, as for
// character arguments). m_valueN points at argument N's value.
template <typename T1> class ETUnaryFnT : public ETFixedArityFn
{
protected:
    ETUnaryFnT(const std::vector<Support::SqlTypeMetadata*>& metadata,
               Support::AutoPtr<ETValueList> arguments)
        : ETFixedArityFn(metadata, std::move(arguments), 1), m_value1(static_cast<T1*>(GetArgumentBuffer(0)))
    {}

    T1* const m_value1;
};

template <typename T1, typename T2> class ETBinaryFnT : public ETFixedArityFn
{
protected:
    ETBinaryFnT(const std::vector<Support::SqlTypeMetadata*>& metadata,
                Support::AutoPtr<ETValueList> arguments)
        : ETFixedArityFn(metadata, std::move(arguments), 2), m_value1(static_cast<T1*>(GetArgumentBuffer(0))),
          m_value2(static_cast<T2*>(GetArgumentBuffer(1)))
    {}

    T1* const m_value1;
    T2* const m_value2;
};

template <typename T1, typename T2, typename T3> class ETTernaryFnT : public ETFixedArityFn
{
protected:
    ETTernaryFnT(const std::vector<Support::SqlTypeMetadata*>& metadata,
                 Support::AutoPtr<ETValueList> arguments)
        : ETFixedArityFn(metadata, std::move(arguments), 3), m_value1(static_cast<T1*>(GetArgumentBuffer(0))),
          m_value2(static_cast<T2*>(GetArgumentBuffer(1))), m_value3(static_cast<T3*>(GetArgumentBuffer(2)))
    {}

    T1* const m_value1;
    T2* const m_value2;
    T3* const m_value3;
};

template <typename T1, typename T2, typename T3, typename T4> class ETQuaternaryFnT : public ETFixedArityFn
{
protected:
    ETQuaternaryFnT(const std::vector<Support::SqlTypeMetadata*>& metadata,
                    Support::AutoPtr<ETValueList> arguments)
        : ETFixedArityFn(metadata, std::move(arguments), 4), m_value1(static_cast<T1*>(GetArgumentBuffer(0))),
          m_value2(static_cast<T2*>(GetArgumentBuffer(1))), m_value3(static_cast<T3*>(GetArgumentBuffer(2))),
          m_value4(static_cast<T4*>(GetArgumentBuffer(3)))
    {}

    T1* const m_value1;
    T2* const m_value2;
    T3* const m_value3;
    T4* const m_value4;
};

} // namespace SQLEngine
} // namespace Orvel
