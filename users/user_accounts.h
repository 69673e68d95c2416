#pragma once
// Adding a user to the client file's accounts table.

struct CODE4;

// Writes a new user into the client file's accounts table (alias "AC", tag
// "T1" on UPPER(act_num)) as an account of type ">" when the host frame uses
// cloud security, else "B". 1 on success; 0 without a session or id, when the
// id is already there (without regard to case), or when the write failed (the
// engine's error text is then shown in a message box).
int AddUserAccount(CODE4* session, const char* id, const char* initials, const char* fullName);
