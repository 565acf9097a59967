// scripts/flaky-tests.py on the output of a real ctest run with the test command's rerun: a test that passes only
// on its second run is named FLAKY; one that passes at once, or fails both times, is not.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments, const QString& folder, int* exitCode = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll());
}

TEST(FlakyTests, OnlyATestThatPassedOnItsSecondRunIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile project(dir.filePath(QStringLiteral("CMakeLists.txt")));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    // The second test fails once, then passes; the third times out both times.
    project.write(R"(cmake_minimum_required(VERSION 3.25)
project(scratch NONE)
enable_testing()
add_test(NAME Steady.PassesAtOnce COMMAND true)
add_test(NAME Shaky.PassesSecond COMMAND sh -c "test -e mark || { touch mark; exit 1; }")
add_test(NAME Stuck.TimesOut COMMAND sleep 5)
set_tests_properties(Stuck.TimesOut PROPERTIES TIMEOUT 1)
add_test(NAME Broken.FailsTwice COMMAND false)
)");
    project.close();
    const QString build = dir.filePath(QStringLiteral("build"));
    int code = -1;
    const QString configured = run(QStringLiteral("cmake"),
                                   {QStringLiteral("-S"), dir.path(), QStringLiteral("-B"), build}, dir.path(), &code);
    ASSERT_EQ(code, 0) << configured.toStdString();
    const QString output = run(QStringLiteral("ctest"),
                               {QStringLiteral("--test-dir"), build, QStringLiteral("--repeat"),
                                QStringLiteral("until-pass:2"), QStringLiteral("--output-on-failure")},
                               build, &code);
    ASSERT_NE(code, 0) << "the tests that fail twice fail the run";
    QFile log(dir.filePath(QStringLiteral("ctest.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(output.toUtf8());
    log.close();

    const QString named =
        run(QStringLiteral("python3"), {QStringLiteral(VANTROP_SOURCE_DIR "/scripts/flaky-tests.py"), log.fileName()},
            dir.path(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(named, QStringLiteral("FLAKY Shaky.PassesSecond\n")) << output.toStdString();
}

} // namespace
