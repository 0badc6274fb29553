#pragma once

#include <cstdint>
#include <vector>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

class AEValueExpr;
class DSIExtCustomBehaviorProvider;

// Derives the metadata of an expression's result from its operands': the
// comparison and union types, lengths, precision and scale of arithmetic, and
// the merged column attributes and collation. Stateless.
//
// Operation codes: -1 comparison, 0 addition (concatenation for text),
// 1 subtraction, 2 multiplication, 3 division, 8 union (9 and 10 mean 8 for
// precision and scale); other codes count as non-comparisons in the merges.
class ICoercionHandler;

namespace AEMetadataUtils {

constexpr int32_t OP_COMPARISON = -1;
constexpr int32_t OP_ADD = 0;
constexpr int32_t OP_SUBTRACT = 1;
constexpr int32_t OP_MULTIPLY = 2;
constexpr int32_t OP_DIVIDE = 3;
constexpr int32_t OP_LIKE = 7;
constexpr int32_t OP_UNION = 8;

// The type under which two values are compared; a character literal takes
// the other side's type.
Support::AutoPtr<Support::SqlTypeMetadata> GetComparisonMetadata(AEValueExpr* left, AEValueExpr* right);
Support::AutoPtr<Support::SqlTypeMetadata> GetComparisonMetadata(const Support::SqlTypeMetadata* left,
                                                                 const Support::SqlTypeMetadata* right,
                                                                 bool leftIsCharLiteral,
                                                                 bool rightIsCharLiteral);
// A number literal typed DOUBLE for its exponent (more than 72 digits)
// becomes DECIMAL when it is compared with an exact number or an
// integer: its text is exact, and DOUBLE would round both sides.
void TypeLiteralForComparison(AEValueExpr* value, const Support::SqlTypeMetadata* other);
// The type under which a value compares with a set of values (IN, ANY,
// ALL): the set's dominant type, unsigned when all its values are, with
// their largest precision, scale and length, compared with the value.
// dominant: the first value of the set whose type became the dominant one.
Support::AutoPtr<Support::SqlTypeMetadata> GetSetComparisonMetadata(AEValueExpr* left,
                                                                    const std::vector<DSI::IColumn*>& set,
                                                                    DSI::IColumn** dominant);
// The type and attributes of a CASE over its branch results (the THEN
// values in order, then the ELSE). NULL branches are set aside unless all
// are NULL; a CASE with a NULL branch or without ELSE is nullable.
// "IncompatibleCaseResultTypes" ("(T1, T2 ...)") for branches without a
// common type.
void UniteCaseResults(ICoercionHandler* handler, const std::vector<AEValueExpr*>& results, bool hasElse,
                      Support::AutoPtr<Support::SqlTypeMetadata>& type, DSI::DSIColumnMetadata& column);
// The type of a value that comes from either operand (UNION, CASE).
Support::AutoPtr<Support::SqlTypeMetadata> GetUnionMetadata(const Support::SqlTypeMetadata* a,
                                                            const Support::SqlTypeMetadata* b);

uint32_t CalculateLength(int16_t sqlType, bool anySigned, uint32_t sizeA, uint32_t sizeB, int32_t operation);
void SetOctetLength(int32_t operation, uint64_t length, const Support::SqlTypeMetadata* a,
                    const Support::SqlTypeMetadata* b, Support::SqlTypeMetadata* result);
// Quotients and averages of integers are exact where they end within 18
// fraction digits and stop there otherwise: DECIMAL(38, 18) whose values
// show only their own digits (a BIGINT's 20 digits and 18 more fit).
constexpr int16_t INTEGER_QUOTIENT_PRECISION = 38;
constexpr int16_t INTEGER_QUOTIENT_SCALE = 18;

// At most 72.
int16_t CalculatePrecision(int32_t operation, int16_t p1, int16_t p2, int16_t s1, int16_t s2);
// At most 37.
int16_t CalculateScale(int32_t operation, int16_t p1, int16_t p2, int16_t s1, int16_t s2);

// Nullability, searchability, updatability, case sensitivity and
// auto-uniqueness, then the collation; the result may be A itself.
void MergeColumnMetadata(int32_t operation, DSI::DSIColumnMetadata* a, DSI::DSIColumnMetadata* b,
                         DSI::DSIColumnMetadata* result);
// MergeColumnMetadata of two compared values, of the given types. A
// character value and a value of another kind that share no collation are
// not comparable: "IncompatibleBinaryOperandTypes" (42000) naming both types.
void MergeComparedColumnMetadata(const Support::SqlTypeMetadata* leftType, DSI::DSIColumnMetadata* left,
                                 const Support::SqlTypeMetadata* rightType, DSI::DSIColumnMetadata* right,
                                 DSI::DSIColumnMetadata* result);
// Text and numbers are not compared: "IncompatibleBinaryOperandTypes"
// (42000) naming both types when one value is character and the other a
// number and one of them is a literal or a parameter (two other operands
// are refused by MergeComparedColumnMetadata). A parameter holding text is
// exempt: its bound value is read as the other side's type (applications
// bind numbers as text); a number bound against text is refused once the
// bound type is known. A date, time or timestamp against a number is
// refused whatever the operands.
void CheckComparedFamilies(AEValueExpr* left, DSI::IColumn* right);
// Throws "IncompatibleInsertType" (22018) naming the column and the
// value's type when the column's type accepts no value of the value's (an
// integer written into a date, a timestamp into a GUID), or the data store's
// provider (may be null) says the column takes none. NULL, DEFAULT and a
// parameter take their target's type and pass.
void CheckAssignedValue(DSI::IColumn* target, AEValueExpr* value,
                        const DSIExtCustomBehaviorProvider* provider = nullptr);
// The attributes under which two values compare: merged as a comparison,
// then offered to the data store's handler.
Support::AutoPtr<DSI::DSIColumnMetadata>
MakeComparisonColumnMetadata(ICoercionHandler* handler, const Support::SqlTypeMetadata* leftType,
                             DSI::DSIColumnMetadata* left, const Support::SqlTypeMetadata* rightType,
                             DSI::DSIColumnMetadata* right);
// The dyadic collation rules; "IncompatibleCollations" (22018) for two
// different explicit collations, and for no collation in a comparison.
void MergeCollation(int32_t operation, DSI::DSIColumnMetadata* a, DSI::DSIColumnMetadata* b,
                    DSI::DSIColumnMetadata* result);

// The single-field interval of an interval type's leading field; 0 for others.
int16_t GetIntervalLeadingField(int16_t sqlType);

} // namespace AEMetadataUtils

} // namespace SQLEngine
} // namespace Orvel
