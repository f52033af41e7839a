// The public half of the key the maker signs online updates with (Ed25519).
// The private half never leaves the maker's signing machine.
extern const char kUpdatePublicKeyPem[];
const char kUpdatePublicKeyPem[] = "-----BEGIN PUBLIC KEY-----\n"
                                   "MCowBQYDK2VwAyEAxSUc96oD/H1uYdrk24RCEY10FJG+Wp+jSh2FV8l9imE=\n"
                                   "-----END PUBLIC KEY-----\n";
