/* The port interface of Senderix for other programs: each function sends one
   request to the running program over its local socket (senderix_api2 in the
   user's runtime folder) and returns a result code. Link with
   libsenderixport.so or load it with dlopen.

   Result codes: 0 success; 1 the program could not be found or started;
   4 the program's path ("Path_EXE") is not recorded; 5 the program did not
   answer the connection; 6 the request could not be sent, or is longer than
   the program reads (1000 bytes with its letter, "|" and line feed); 8 the
   reply was too short; 9 no reply, or not the one expected; 10 an answer
   without "|". Texts are zero-terminated UTF-8. */
#ifndef SENDERIX_PORT_H
#define SENDERIX_PORT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Always 3. */
int SenderixPort_Version(void);
/* Finds the running program, starting it from its recorded path when none
   answers, and greets it. */
int SenderixPort_Init(void);
/* The handheld link does not exist here: 1. */
int SenderixPort_CeInit(void);
/* A query; the text after "G|" goes into answer (at most size - 1 bytes). */
int SenderixPort_GetString(const char* query, int size, char* answer);
/* Kept for old callers: 0. */
int SenderixPort_StringProtocolW(void* a, void* b, void* c);
/* Starts the moving map with the fleet unless it runs already. */
int SenderixPort_MovingMapInit(void);
/* File names, each followed by ";". */
int SenderixPort_OpenFile(const char* files);
/* A position of a mobile: degrees, metres, the mobile's name, a second text,
   the time (days since 1899-12-30) and a number. */
int SenderixPort_NewPoint(double lon, double lat, double alt, const char* name, const char* text2,
                          double date, int number);
int SenderixPort_DeleteMobile(const char* name);
int SenderixPort_ExecCommand(int command);
int SenderixPort_ExportViewFile(const char* file);
int SenderixPort_SetViewportLen(int width, int height);
int SenderixPort_CenterWaypoint(const char* name, double scale);
int SenderixPort_New_Waypoint(const char* name, const char* description, double x, double y, double z,
                              const char* symbol);
int SenderixPort_Delete_Waypoint(const char* name);
int SenderixPort_CenterCoordinate(double x, double y, double scale);
int SenderixPort_Move_Waypoint(const char* name, double x, double y, double z);
/* The program has no use for it: 9. */
int SenderixPort_SendNMEA(const char* sentence);
int SenderixPort_Get_WaypointCount(int* count);
/* There is no waypoint query: 9, and the outputs are left alone. */
int SenderixPort_Get_Waypoint(int index, char* id, char* name, double* x, double* y, double* z, char* symbol);
/* The number of mobiles, or -1. */
int SenderixPort_GetMovingMapCount(void);
/* Mobile index: latitude, longitude, altitude; its name and extra text, each
   cut to name_size - 1 bytes. 5 to 8 when the answer lacks a field. */
int SenderixPort_GetMovingMapPosition(int index, char* name, double* lat, double* lon, double* alt, int name_size,
                                      char* extra);

#ifdef __cplusplus
}
#endif

#endif
