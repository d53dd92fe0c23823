/*
 * Checks the number that an SQL type name, given as text, is mapped to. Each row holds one
 * spelling and its code, and the one test function runs once per row.
 */
#include "core/values/sqltypes.h"

#include <QTest>

class TestSqlTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeCode_data();
    void typeCode();
};

void TestSqlTypes::typeCode_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("code");

    // 0 is the code of CHAR and also the result for text that matches no type, so the two cannot
    // be told apart by the result.
    QTest::newRow("CHAR") << "CHAR(20)" << 0;
    QTest::newRow("SMALLINT") << "SMALLINT" << 1;
    QTest::newRow("INTEGER") << "INTEGER" << 2;
    QTest::newRow("FLOAT") << "FLOAT" << 3;
    QTest::newRow("SMALLFLOAT") << "SMALLFLOAT" << 4;
    QTest::newRow("DECIMAL") << "DECIMAL(10,2)" << 5;
    QTest::newRow("DECIMAL without precision") << "DECIMAL" << 5;
    QTest::newRow("SERIAL") << "SERIAL" << 6;
    QTest::newRow("DATE") << "DATE" << 7;
    QTest::newRow("MONEY") << "MONEY(8,2)" << 8;
    QTest::newRow("DATETIME") << "DATETIME YEAR TO SECOND" << 10;
    QTest::newRow("VARCHAR") << "VARCHAR(255)" << 13;
    QTest::newRow("INTERVAL") << "INTERVAL DAY(3) TO SECOND" << 14;

    // Blanks are not treated alike: DATE and MONEY are found behind a leading one, SERIAL is not,
    // and a trailing one turns INTEGER into 0.
    QTest::newRow("DATE after leading blank") << " DATE" << 7;
    QTest::newRow("MONEY between blanks") << " MONEY(8,2) " << 8;
    QTest::newRow("INTEGER with trailing blank") << "INTEGER " << 0;
    QTest::newRow("SERIAL with leading blank") << " SERIAL" << 0;
    QTest::newRow("lower case") << "integer" << 0;
    QTest::newRow("NCHAR") << "NCHAR(10)" << 0;
    QTest::newRow("SERIAL8 is no SERIAL") << "SERIAL8" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestSqlTypes::typeCode()
{
    QFETCH(QString, typeName);
    QFETCH(int, code);
    QCOMPARE(NYX::sqlTypeCode(typeName), code);
}

QTEST_GUILESS_MAIN(TestSqlTypes)
#include "tst_sqltypes.moc"
