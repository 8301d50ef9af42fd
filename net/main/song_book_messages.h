// Song book and history messages: add, delete and page through the member's favourite
// songs and sung-history list.
#pragma once

#include "main/request_param.h"

namespace RecvMainNetWork {
// Reply handlers for the song book and the history, one for each request of the two lists. They
// share one signature because the request methods hand them to SendRequest as callbacks, so a
// changed parameter has to be changed in all of them together. Each returns the int of the reply
// helper it forwards to.
int RecvAndSongInfoToSongBook(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvDeleteSongInfoFromSongBook(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                   int command);
int RecvSongInfoFromSongBook(const char* body, int bodyLength, int result, RequestThreadParam& request, int command);
int RecvAndSongInfoToHistorySongList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                     int command);
int RecvDeleteSongInfoFromHistorySongList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                          int command);
int RecvSongInfoFromHistorySongList(const char* body, int bodyLength, int result, RequestThreadParam& request,
                                    int command);
}  // namespace RecvMainNetWork
