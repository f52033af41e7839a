#include <QTest>

#include "foundation/swedishcollation.h"

#include <cstdlib>

// The heap calls of this thread are counted while a count runs: the Swedish
// key of a word is made for every word of every visit when the search
// indexes are built, into buffers of the caller's, and must not take memory
// of its own.
namespace {

thread_local int* heapCalls = nullptr;

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t bytes)
{
    if (heapCalls)
        ++*heapCalls;
    return __libc_malloc(bytes);
}

void* calloc(size_t count, size_t bytes)
{
    if (heapCalls)
        ++*heapCalls;
    return __libc_calloc(count, bytes);
}

void* realloc(void* block, size_t bytes)
{
    if (heapCalls)
        ++*heapCalls;
    return __libc_realloc(block, bytes);
}
}
constexpr bool kHeapCounted = true;
#else
constexpr bool kHeapCounted = false; // the sanitizer keeps the heap calls
#endif

class TestSwedishCollation : public QObject {
    Q_OBJECT

private slots:
    // Words of every kind of character: the alphabet's own letters, accented
    // ones that weigh as their base letter, letters of other scripts,
    // ligatures, signs, a pair of surrogates. Folded again, they take no
    // memory at all, and their keys are the ones the text's key has.
    void keysOfWordsTakeNoMemory_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("key");
        QTest::newRow("alphabet") << QStringLiteral("Åberg") << QStringLiteral("ÅBERG");
        QTest::newRow("accented") << QStringLiteral("Léa-José") << QStringLiteral("LEA-JOSE");
        QTest::newRow("cedilla and tilde") << QStringLiteral("Çelik Nuñez") << QStringLiteral("CELIK NUNEZ");
        QTest::newRow("with the alphabet's") << QStringLiteral("Müller Ærø") << QStringLiteral("MYLLER ÄRÖ");
        QTest::newRow("greek") << QStringLiteral("Σοφία") << QStringLiteral("ΣΟΦΊΑ");
        QTest::newRow("ligature") << QStringLiteral("ﬁrma") << QStringLiteral("ﬁRMA");
        QTest::newRow("signs") << QStringLiteral("08-12 34 §½") << QStringLiteral("08-12 34 §½");
        QTest::newRow("surrogates") << QStringLiteral("a\U0001F600b") << QStringLiteral("A\U0001F600B");
    }
    void keysOfWordsTakeNoMemory()
    {
        QFETCH(QString, word);
        QFETCH(QString, key);
        QCOMPARE(SwedishText::searchKey(word), SwedishText::searchKey(key));
        QChar out[64];
        Q_ASSERT(word.size() * 2 <= 64);
        SwedishText::searchKey(word, out); // the characters met once
        if (!kHeapCounted)
            QSKIP("the heap calls are not counted under the address sanitizer");
        int calls = 0;
        qsizetype written = 0;
        heapCalls = &calls;
        for (int i = 0; i < 1000; ++i)
            written = SwedishText::searchKey(word, out);
        const int compared = SwedishText::compare(word, key);
        const bool liked = SwedishText::like(key, word);
        heapCalls = nullptr;
        QCOMPARE(calls, 0);
        QCOMPARE(QString(out, written), SwedishText::searchKey(word));
        QCOMPARE(compared, 0);
        QVERIFY(liked);
    }
};

QTEST_GUILESS_MAIN(TestSwedishCollation)
#include "test_swedishcollation.moc"
