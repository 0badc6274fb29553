#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* SQLConfigDataSource for the driver and request, with the attributes as
   "key=value" pairs separated by ";" (each ";" becomes the NUL the installer
   expects). The result is the installer's BOOL; on FALSE the code of the
   first installer error and the texts of all of them, one a line, are
   stored. The wide form goes through SQLConfigDataSourceW with the texts
   widened from ASCII. */
int CallConfigDataSource(unsigned short request, const char* driver, const char* attributes,
                         unsigned int* errorCode, char* errorText, int errorTextSize);
int CallConfigDataSourceW(unsigned short request, const char* driver, const char* attributes,
                          unsigned int* errorCode, char* errorText, int errorTextSize);

#ifdef __cplusplus
}
#endif
