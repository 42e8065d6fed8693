/*
 * Gives direct access to the main window's widgets through public pointers, which stay null until
 * setupUi has built the tree. The object owns none of them: they belong to Qt's parent tree under
 * the window and must not be used once that tree is gone. retranslateUi relies on setupUi having
 * run. The Qt classes are merely declared here, so code that calls into a widget includes that
 * widget's header itself.
 */
#pragma once

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The main window's widgets, built in code the way a designer form would be: the
// object names and geometries are the ones the window's style sheet and resize rule
// refer to.
class MainWindowForm
{
public:
    void setupUi(QMainWindow *window);
    // Safe to repeat after setupUi; it changes texts and fonts but creates no widgets and leaves
    // the shown page alone.
    void retranslateUi(QMainWindow *window);

    QWidget *centralwidget = nullptr;
    QWidget *topBar = nullptr;
    QWidget *bg_left = nullptr;
    QLabel *logo_name = nullptr;
    QWidget *leftPanel = nullptr;
    QWidget *logoContainer = nullptr;
    QLabel *sidebarAppName = nullptr;
    QToolButton *btnDownload = nullptr;
    QToolButton *btnDownloading = nullptr;
    QToolButton *btnDownloaded = nullptr;
    QToolButton *btnSettings = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *homepage = nullptr;
    QWidget *contentContainer = nullptr;
    QLabel *labelTitle = nullptr;
    QLabel *label_2 = nullptr;
    QTextEdit *editLinkInput = nullptr;
    QWidget *pathContainer = nullptr;
    QLineEdit *editSavePath = nullptr;
    QPushButton *btnBrowsePath = nullptr;
    QPushButton *btnStartDownload = nullptr;
    QWidget *downloadingpage = nullptr;
    QScrollArea *scrollTrackList = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widgetTrackList = nullptr;
    QWidget *downloadedpage = nullptr;
    QWidget *header_bg = nullptr;
    QCheckBox *checkBoxSelectAll = nullptr;
    QLabel *headerTitleLabel = nullptr;
    QLabel *headerArtistLabel = nullptr;
    QLabel *headerAlbumLabel = nullptr;
    QLabel *headerDurationLabel = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *downloadListContents = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *btnClearAll = nullptr;
};
