// A shared module that is not a plug-in: it exports no Dll* function.
extern "C" int KvcomTestNotAPlugin() { return 7; }
