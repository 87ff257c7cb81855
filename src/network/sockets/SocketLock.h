#pragma once

struct Mutex;

// "SocketMutex": guards the socket table and every socket record; re-entrant, made on first use.
// The debugger link's service thread takes it too.
Mutex* Socket_Mutex();
void Socket_Lock();
void Socket_Unlock();
