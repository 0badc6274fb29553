#pragma once

// Every SQL-to-SQL and C-to-SQL family's bodies: the tables and the choosing
// creators see which classes are built.
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlBinaryConverters.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlIntervalConverters.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlNumericConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlApproximateConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBinaryConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBitApproximateConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlCharacterConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlDateTimeConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlExactConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlGuidConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlIntervalConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumberIntervalConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlNumericConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToBitApproximateConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToDateTimeConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntegerConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTextToIntervalConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlToTextConverters.h"
