#include "ConfigDataSourceCalls.h"

#include <stdlib.h>
#include <string.h>

#include <odbcinst.h>
#include <sql.h>

/* The attribute list: ";" becomes NUL, and a second NUL ends the list. */
static char* AttributeList(const char* attributes)
{
    size_t length = strlen(attributes);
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

static void FirstError(unsigned int* errorCode, char* errorText, int errorTextSize)
{
    DWORD code = 0;
    WORD length = 0;
    *errorCode = 0;
    errorText[0] = '\0';
    if (SQL_SUCCESS == SQLInstallerError(1, &code, errorText, (WORD)errorTextSize, &length))
    {
        *errorCode = (unsigned int)code;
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
        FirstError(errorCode, errorText, errorTextSize);
    }
    return result;
}

static SQLWCHAR* Widened(const char* text, size_t length)
{
    SQLWCHAR* wide = calloc(length + 2, sizeof(SQLWCHAR));
    for (size_t i = 0; (NULL != wide) && (i < length); ++i)
    {
        wide[i] = (SQLWCHAR)(unsigned char)text[i];
    }
    return wide;
}

int CallConfigDataSourceW(unsigned short request, const char* driver, const char* attributes,
                          unsigned int* errorCode, char* errorText, int errorTextSize)
{
    size_t length = strlen(attributes);
    char* list = AttributeList(attributes);
    SQLWCHAR* wideList = (NULL == list) ? NULL : Widened(list, length);
    SQLWCHAR* wideDriver = Widened(driver, strlen(driver));
    int result = (NULL != wideList) && (NULL != wideDriver) &&
                 SQLConfigDataSourceW(NULL, request, wideDriver, wideList);
    free(list);
    free(wideList);
    free(wideDriver);
    if (!result)
    {
        FirstError(errorCode, errorText, errorTextSize);
    }
    return result;
}
