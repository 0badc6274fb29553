#pragma once

// Every family's bodies: the SQL-to-C table sees which classes are built.
#include "Support/TypedDataWrapper/Conversions/SqlToCApproximateConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBinaryDateTimeConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBitConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterCopyConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCCharacterIntervalConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCExactConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntegerConverters.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCIntervalConverters.h"
