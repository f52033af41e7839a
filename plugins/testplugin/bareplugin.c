/* A library with neither plug-in export: the host loads it, and every
   command on it must fail without touching the text. */
int bareplugin_marker(void);
int bareplugin_marker(void)
{
    return 1;
}
