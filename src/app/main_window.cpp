#include "app/main_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/about_box.h"
#include "app/editor_path_box.h"
#include "app/entry_table_model.h"
#include "app/fixed_slot.h"
#include "app/status_line.h"
#include "app/window_settings.h"
#include "core/error.h"

namespace tavisto {

namespace {

// What the Settings menu shows of an option; the rest of its description is in kOptions.
struct OptionItem {
  Option option;
  QString caption;
  QKeySequence shortcut;
};

void useJapaneseGothic(QWidget* window) {
  const QStringList families = QFontDatabase::families();
  for (const char* family : {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "IPAGothic"}) {
    if (!families.contains(QString::fromLatin1(family))) continue;
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(12);
    // The font's own hints, not the light automatic hinting that the desktop may ask for: that
    // one first measures the whole face, which for a Japanese font costs the start some
    // milliseconds and several hundred KiB of the font file's pages.
    font.setHintingPreference(QFont::PreferFullHinting);
    window->setFont(font);
    return;
  }
}

// The program's icon at the sizes drawn from its SVG at build time (TAVISTO_ICON_SIZES, set
// beside the drawing in the app's CMakeLists).
QIcon programIcon() {
  QIcon icon;
  for (int size : {TAVISTO_ICON_SIZES}) {
    icon.addFile(QStringLiteral(":/tavisto/tavisto-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

MainWindow::MainWindow(Files files, EntryTableModel& model, QWidget* parent)
    : QMainWindow(parent), m_files(std::move(files)), m_model(model) {
  setWindowTitle(QStringLiteral("Tavisto"));
  setWindowIcon(programIcon());
  setAcceptDrops(true);
  useJapaneseGothic(this);
  createControls(model);
  createMenu();
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { close(); });

  setWindowTitle(captionText(TAVISTO_FILE_VERSION, TAVISTO_LEGAL_COPYRIGHT));
  setStatusText(
      tr("ファイルをドロップしてください。起動したエディタ上で編集し、保存してから終了し、[変更開始(F5)]してください")
          .toStdString());
  if (const auto failure = failureOf([this] { loadSettings(); })) showError(*failure);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

QString MainWindow::captionText(const std::string& fileVersion, const std::string& legalCopyright) {
  return QStringLiteral("Tavisto") + QStringLiteral("   Ver ") + QString::fromStdString(fileVersion).trimmed() +
         QStringLiteral("   ") + QString::fromStdString(legalCopyright);
}

void MainWindow::createControls(EntryTableModel& model) {
  // Every control is made a child of the window at once: one made without a parent would
  // measure itself in the application's default font (loading that font and its fallbacks)
  // before the layout gives it the window's.
  setMinimumSize(120, 120);
  m_grid = new EntryGrid(this);
  m_grid->setObjectName("stgMain");
  m_grid->setModel(&model);
  m_grid->setToolTip(tr("ここで変更した物も適用されます"));
  m_grid->setAccessibleName(tr("ファイル一覧"));
  m_grid->setAccessibleDescription(
      tr("1行に1つのファイルかフォルダ: 変更前のフォルダと名前、変更後のフォルダと名前、結果。ここで変更した物も適用されます"));
  m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  m_grid->setTabKeyNavigation(true);
  m_grid->setWordWrap(false);
  m_grid->horizontalHeader()->setSectionsMovable(false);
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  m_grid->horizontalHeader()->setDefaultSectionSize(100);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->verticalHeader()->setDefaultSectionSize(qMax(14, m_grid->fontMetrics().height() + 4));
  m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_grid->setMinimumHeight(0);

  m_optionGroup = new QGroupBox(tr("基本的な設定"), this);
  m_optionGroup->setObjectName("grbOption");
  m_editorPath = new EditorPathBox(this);
  m_status = new StatusLine(this);
  m_status->setObjectName("stbMain");
  // A screen reader reads the label's text as its name; the description says what it is.
  m_status->setAccessibleDescription(tr("状態"));
  auto* statusBar = new QStatusBar(this);
  statusBar->setSizeGripEnabled(false);
  // Outside the layout, so that each new status text repaints the line and lays out nothing.
  statusBar->addWidget(new FixedSlot(m_status, this), 1);
  m_checkSummary = new QLabel(this);
  m_checkSummary->setObjectName("lblCheckSummary");
  m_checkSummary->setAccessibleDescription(tr("変更前の確認"));
  statusBar->addPermanentWidget(m_checkSummary);

  auto* groupLayout = new QVBoxLayout(m_optionGroup);
  groupLayout->setContentsMargins(6, 4, 2, 0);
  groupLayout->setSpacing(2);
  groupLayout->addWidget(m_editorPath);
  groupLayout->addStretch(1);
  groupLayout->addWidget(statusBar);
  m_optionGroup->setMinimumHeight(0);

  // The grid takes what the option group leaves; a part dragged below 30 pixels collapses.
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->setObjectName("splMain");
  m_splitter->addWidget(m_grid);
  m_splitter->addWidget(m_optionGroup);
  m_splitter->setHandleWidth(8);
  m_splitter->setOpaqueResize(false);
  m_splitter->setChildrenCollapsible(true);
  m_splitter->setStretchFactor(0, 1);
  m_splitter->setStretchFactor(1, 0);
  m_grid->setMinimumHeight(30);
  m_optionGroup->setMinimumHeight(30);
  m_splitter->setSizes({314, 87});
  setCentralWidget(m_splitter);

  setTabOrder(m_grid, m_editorPath->comboBox());
  setTabOrder(m_editorPath->comboBox(), m_editorPath->browseButton());

  resize(536, 409);
  m_windowSettings = std::make_unique<WindowSettings>(*this, *m_splitter, *m_grid);
}

void MainWindow::createMenu() {
  auto addCommand = [this](QMenu* menu, const char* name, const QString& caption, QKeySequence shortcut,
                           auto signalOrSlot) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WindowShortcut);
    connect(item, &QAction::triggered, this, &MainWindow::commitCellEditor);
    connect(item, &QAction::triggered, this, signalOrSlot);
    return item;
  };

  QMenu* file = menuBar()->addMenu(tr("ファイル(&F)"));
  file->setObjectName("File2");
  addCommand(file, "AddFiles", tr("ファイルを追加..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { addPathsFromDialog(false); });
  addCommand(file, "AddFolder", tr("フォルダを追加..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
             [this] { addPathsFromDialog(true); });
  file->addSeparator()->setObjectName("NAdd");
  addCommand(file, "NewNormal", tr("新規作成(&N)"), {}, &MainWindow::newRequested)->setVisible(false);
  QAction* hiddenSeparator = file->addSeparator();
  hiddenSeparator->setObjectName("N2");
  hiddenSeparator->setVisible(false);
  // The exits never wait for a running step, so a close during a step lets the step finish.
  addCommand(file, "ExitNoSave", tr("設定を保存せずに終了(&Y)"), {}, [this] { exitWith(rsNoSave); });
  addCommand(file, "ExitNormal", tr("終了(&X)"), {}, [this] { exitWith(rsNormal); });

  QMenu* run = menuBar()->addMenu(tr("実行(&R)"));
  run->setObjectName("Run1");
  addCommand(run, "NowEditStart", tr("変更開始(&E)"), Qt::Key_F5, &MainWindow::renameRequested);
  run->addSeparator()->setObjectName("N3");
  addCommand(run, "GetDataFromEditor", tr("エディタからデータを受け取る(&D)"), Qt::Key_F7, &MainWindow::takeDataRequested);
  addCommand(run, "UndoLoad", tr("アンドゥ用ファイルを読み込む(&U)"), Qt::Key_F8, &MainWindow::undoLoadRequested);
  addCommand(run, "UndoHistoryLoad", tr("以前のアンドゥファイルを読み込む(&P)..."), {}, &MainWindow::undoHistoryRequested);
  run->addSeparator();
  addCommand(run, "NextProblem", tr("次の問題行へ(&N)"), Qt::Key_F3, &MainWindow::nextProblemRequested);

  QMenu* config = menuBar()->addMenu(tr("設定(&O)"));
  config->setObjectName("Config1");
  QMenu* confirm = nullptr;
  const OptionItem items[] = {
      {Option::ConfigAfterQuitJustChange, tr("エディタ終了後、直ちに変更開始する(&E)"), {}},
      {Option::ConfigNoDirEdit, tr("フォルダパスも変更の対象とする(&F)"), Qt::Key_F10},
      {Option::ConfigExRunQuit, tr("変更後にプログラムを終了する(&G)"), Qt::Key_F11},
      {Option::ConfigQuitEditorQuit, tr("終了時に、起動したエディタも終了させる(&H)"), {}},
      {Option::ConfigNotExtension, tr("拡張子を変更の対象にしない(&I)"), {}},
      {Option::ConfigInDirectory, tr("渡されたフォルダは中身を対象とする(&G)"), {}},
      {Option::OrderSafeRename, tr("入れ替え・連鎖も変更する (一時的な名前を使う)"), {}},
      {Option::ConfigConfilmNameEdit, tr("ファイル名を変更する前に確認しない(&A)"), {}},
      {Option::ConfigConfilmRunQuitError, tr("自動終了時、エラーが有ったら終了しない(&B)"), {}},
  };
  static_assert(std::size(items) == kOptionCount, "every option has its menu item");
  // The options in the menu's order, each once: an option left out would have no item.
  for (const OptionItem& item : items) {
    if (item.option == Option::ConfigConfilmNameEdit) {
      config->addSeparator()->setObjectName("N1");
      confirm = config->addMenu(tr("確認(&C)"));
      confirm->setObjectName("ConfigConfilm");
    }
    QMenu* menu = confirm != nullptr ? confirm : config;
    const OptionInfo& info = optionInfo(item.option);
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(QString::fromLatin1(info.itemName.data(), static_cast<qsizetype>(info.itemName.size())));
    action->setCheckable(true);
    action->setChecked(info.byDefault);
    if (!item.shortcut.isEmpty()) action->setShortcut(item.shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &MainWindow::commitCellEditor);
    m_options[static_cast<std::size_t>(item.option)] = action;
  }

  QMenu* help = menuBar()->addMenu(tr("ヘルプ(&H)"));
  help->setObjectName("Help1");
  addCommand(help, "About", tr("Tavistoについて"), {}, [this] {
    showAboutBox(this, {TAVISTO_FILE_VERSION, TAVISTO_LEGAL_COPYRIGHT, m_files.programFolder, m_files.settingsFile});
  });
}

void MainWindow::commitCellEditor() { m_grid->commitOpenEditor(); }

QAction* MainWindow::action(const char* objectName) const {
  return findChild<QAction*>(QString::fromLatin1(objectName));
}

QComboBox* MainWindow::editorPathBox() const { return m_editorPath->comboBox(); }

QString MainWindow::statusText() const { return m_status->statusText(); }

// The grid's column of the edited names: the model's columns start at the list's folder column.
constexpr int kFirstAfterColumn = 3;

int MainWindow::currentEntryRow() const {
  const QModelIndex current = m_grid->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

void MainWindow::goToEntryRow(int row) {
  QAbstractItemModel* model = m_grid->model();
  if (row < 1 || row > model->rowCount()) return;
  const QModelIndex current = m_grid->currentIndex();
  const QModelIndex target = model->index(row - 1, current.isValid() ? current.column() : kFirstAfterColumn);
  m_grid->setCurrentIndex(target);
  m_grid->scrollTo(target);
}

QAction* MainWindow::optionItem(Option which) const { return m_options[static_cast<std::size_t>(which)]; }

}  // namespace tavisto
