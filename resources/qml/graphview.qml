import QtQuick
import QtCharts

// The graph view's scene: bars and lines over categories, or a ring of pie slices. The client reaches
// series, bar sets and axes through the map "named" (they are no QObject children of the scene).
Item {
    id: root

    property color surface: "#1c1c1a"
    property color axisColor: "#9a9a9a"
    property color gridColor: "#3a3a38"
    property color barColor: "#3987e5"
    property color lineColor: "#199e70"
    property int scheme: 0
    property string annotation: ""
    property bool pieMode: false
    readonly property var named: ({
        "graphsView": graphsView, "xAxis": xAxis, "yAxis": yAxis, "bars": bars,
        "barSet0": barSet0, "barSet1": barSet1, "barSet2": barSet2,
        "line0": line0, "line1": line1, "line2": line2, "line3": line3,
        "pieView": pieView, "pie": pie
    })

    function applyScheme() {
        var theme = root.scheme === 0 ? ChartView.ChartThemeDark : ChartView.ChartThemeLight
        for (var view of [graphsView, pieView]) {
            view.theme = theme
            view.backgroundColor = "transparent"
            view.plotAreaColor = "transparent"
            view.legend.labelColor = root.axisColor
        }
        for (var axis of [xAxis, yAxis]) {
            axis.gridLineColor = root.gridColor
            axis.minorGridLineColor = root.gridColor
            axis.color = root.gridColor
            axis.labelsColor = root.axisColor
        }
    }

    onSchemeChanged: applyScheme()
    Component.onCompleted: applyScheme()

    Rectangle {
        anchors.fill: parent
        color: root.surface
        radius: 10
    }

    ChartView {
        id: graphsView
        objectName: "graphsView"
        anchors.fill: parent
        anchors.margins: 14
        visible: !root.pieMode
        antialiasing: true
        legend.visible: false

        BarCategoryAxis { id: xAxis; objectName: "xAxis" }
        ValueAxis { id: yAxis; objectName: "yAxis"; min: 0; max: 100 }

        BarSeries {
            id: bars
            objectName: "bars"
            axisX: xAxis
            axisY: yAxis
            BarSet { id: barSet0; objectName: "barSet0"; color: root.barColor }
            BarSet { id: barSet1; objectName: "barSet1"; color: root.barColor }
            BarSet { id: barSet2; objectName: "barSet2"; color: root.barColor }
        }
        LineSeries { id: line0; objectName: "line0"; axisX: xAxis; axisY: yAxis; width: 3; visible: false; color: root.lineColor }
        LineSeries { id: line1; objectName: "line1"; axisX: xAxis; axisY: yAxis; width: 3; visible: false; color: root.lineColor }
        LineSeries { id: line2; objectName: "line2"; axisX: xAxis; axisY: yAxis; width: 3; visible: false; color: root.lineColor }
        LineSeries { id: line3; objectName: "line3"; axisX: xAxis; axisY: yAxis; width: 3; visible: false; color: root.lineColor }
    }

    ChartView {
        id: pieView
        objectName: "pieView"
        anchors.fill: parent
        anchors.margins: 14
        visible: root.pieMode
        antialiasing: true

        PieSeries { id: pie; objectName: "pie" }
    }

    Text {
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: 13
        color: root.axisColor
        text: root.annotation
        visible: root.annotation !== ""
    }
}
