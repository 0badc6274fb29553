/*
 * Makes ODBC installer data source requests in narrow and wide form and turns a failure into a
 * code and text. Both entry points build a NUL-separated list from the attributes, make the
 * request without a parent window and free their copies. Only a failed request reads the
 * installer's error records, so the caller's error outputs stay untouched on success.
 */
#include "ConfigDataSourceCalls.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <odbcinst.h>
#include <sql.h>

/* The attribute list: ";" becomes NUL, and a second NUL ends the list. */
static char* AttributeList(const char* attributes)
{
    size_t length = strlen(attributes);
    /* The two extra zeroed bytes end the last attribute and the list: "DSN=a;UID=b" has 11
       characters and takes 13 bytes. */
    char* list = calloc(length + 2, 1);
    if (NULL == list)
    {
        return NULL;
    }
    for (size_t i = 0; i < length; ++i)
    {
        list[i] = (';' == attributes[i]) ? '\0' : attributes[i];
    }
    return list;
}

/* One installer error record, whole, in a buffer the caller frees; NULL past
   the last. The installer ends a text it cuts one byte beyond the length it
   is given. */
static char* InstallerError(WORD record, DWORD* code)
{
    WORD size = SQL_MAX_MESSAGE_LENGTH;
    for (;;)
    {
        char* text = calloc((size_t)size + 2, 1);
        WORD length = 0;
        RETCODE result = (NULL == text) ? SQL_ERROR : SQLInstallerError(record, code, text, size, &length);
        /* A cut text is asked for again with room for its reported length: 700 against a size of
           512 retries with 701. The size grows each time and stops at 65534, where a text still
           cut is returned as it is. */
        if ((SQL_SUCCESS_WITH_INFO == result) && (length >= size) && (size < UINT16_MAX - 1))
        {
            free(text);
            size = (length < UINT16_MAX - 1) ? (WORD)(length + 1) : (WORD)(UINT16_MAX - 1);
            continue;
        }
        if ((SQL_SUCCESS != result) && (SQL_SUCCESS_WITH_INFO != result))
        {
            free(text);
            return NULL;
        }
        return text;
    }
}

/* Every record the request left, one text a line, as far as the buffer
   holds them; the code is the first record's. */
static void InstallerErrors(unsigned int* errorCode, char* errorText, int errorTextSize)
{
    size_t used = 0;
    *errorCode = 0;
    errorText[0] = '\0';
    for (WORD record = 1;; ++record)
    {
        DWORD code = 0;
        char* text = InstallerError(record, &code);
        if (NULL == text)
        {
            return;
        }
        if (1 == record)
        {
            *errorCode = (unsigned int)code;
        }
        /* snprintf returns the untruncated length, so used can pass the buffer's end. With 10
           bytes, "abcd" then "efghij" gives 4, then 11; the check below returns before the next
           subtraction could wrap. */
        used += (size_t)snprintf(errorText + used, (size_t)errorTextSize - used, "%s%s",
                                 (1 == record) ? "" : "\n", text);
        free(text);
        if (used >= (size_t)errorTextSize - 1)
        {
            return;
        }
    }
}

int CallConfigDataSource(unsigned short request, const char* driver, const char* attributes,
                         unsigned int* errorCode, char* errorText, int errorTextSize)
{
    char* list = AttributeList(attributes);
    int result = (NULL != list) && SQLConfigDataSource(NULL, request, driver, list);
    free(list);
    if (!result)
    {
        InstallerErrors(errorCode, errorText, errorTextSize);
    }
    return result;
}

static SQLWCHAR* Widened(const char* text, size_t length)
{
    SQLWCHAR* wide = calloc(length + 2, sizeof(SQLWCHAR));
    for (size_t i = 0; (NULL != wide) && (i < length); ++i)
    {
        /* Going through unsigned char keeps byte 0xE9 as 0x00E9 instead of sign-extending it. Each
           byte becomes one unit, so multibyte sequences are not decoded. */
        wide[i] = (SQLWCHAR)(unsigned char)text[i];
    }
    return wide;
}

int CallConfigDataSourceW(unsigned short request, const char* driver, const char* attributes,
                          unsigned int* errorCode, char* errorText, int errorTextSize)
{
    size_t length = strlen(attributes);
    char* list = AttributeList(attributes);
    /* The length comes from the original string, because strlen on the list would stop at its
       first separator. */
    SQLWCHAR* wideList = (NULL == list) ? NULL : Widened(list, length);
    SQLWCHAR* wideDriver = Widened(driver, strlen(driver));
    int result = (NULL != wideList) && (NULL != wideDriver) &&
                 SQLConfigDataSourceW(NULL, request, wideDriver, wideList);
    free(list);
    free(wideList);
    free(wideDriver);
    if (!result)
    {
        InstallerErrors(errorCode, errorText, errorTextSize);
    }
    return result;
}
